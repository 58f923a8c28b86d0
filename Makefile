# The dispatcher desk. On a fresh Debian 12 machine: `make run` or `make test`.
BUILD   ?= build
BIN     := $(BUILD)/bin
JOBS    ?= 2
DEMO    := $(BIN)

APT_PACKAGES := build-essential cmake ninja-build pkg-config clang-format \
	qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-odbc qt6-serialport-dev qt6-translations-l10n \
	libgl-dev libsqlite3-dev unixodbc unixodbc-dev tdsodbc freetds-bin libcurl4-openssl-dev libbenchmark-dev \
	fonts-liberation poppler-utils xvfb xauth xdotool socat faketime python3 python3-pyftpdlib python3-openssl

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test bench format clean

# Installs only what is missing; a no-op when everything is there.
deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v node >/dev/null 2>&1 || missing="$$missing nodejs"; \
	command -v npm >/dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@test -d tools/sqlcheck/node_modules/node-sql-parser || \
	  npm ci --prefix tools/sqlcheck --no-audit --no-fund --loglevel=error

build: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j$(JOBS)

# Starts the desk on the embedded demo database. Without a display it runs under Xvfb, saves a
# screenshot of the started main window and prints its path.
run: build
	@$(BIN)/dolvera-demo $(DEMO)
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BIN)/dolvera-cardtap --virtual-reader $(CURDIR)/$(BIN)/reader 2>$(BUILD)/reader.log & vr=$$!; \
	  trap 'kill $$vr 2>/dev/null' EXIT INT TERM; \
	  echo "Virtual card reader: pick a line, then tap a card from another terminal, e.g."; \
	  echo "  $(BIN)/dolvera-cardtap $(BIN)/reader/reader-tap 3A7C19E5"; \
	  $(BIN)/dolvera-k4; \
	else \
	  echo "No display: starting the desk under Xvfb for a screenshot."; \
	  DOLVERA_SCREENSHOT=$(CURDIR)/$(BUILD)/dolvera-k4.png xvfb-run -a -s "-screen 0 1366x768x24" $(BIN)/dolvera-k4; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BIN)/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Four desk processes issuing tickets on one embedded database: a load test of a few minutes, in
# neither `make test` nor `make bench`. Builds only what it needs; prints its figures and fails when a
# check does (bench/stress/main.cpp).
.PHONY: stress
stress: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j$(JOBS) --target stress_desks
	$(BIN)/stress_desks

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
