# The dispatcher desk. On a fresh Debian 12 machine: `make run` or `make test`.
BUILD   ?= build
BIN     := $(BUILD)/bin
JOBS    ?= 2
DEMO    := $(BIN)

APT_PACKAGES := build-essential cmake ninja-build pkg-config clang-format \
	qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-odbc qt6-serialport-dev qt6-translations-l10n \
	libgl-dev libsqlite3-dev unixodbc unixodbc-dev tdsodbc freetds-bin postgresql odbc-postgresql libcurl4-openssl-dev libbenchmark-dev \
	fonts-liberation poppler-utils xvfb xauth xdotool socat faketime python3 python3-pyftpdlib python3-openssl \
	cups libcups2-dev

# Only `make fuzz` needs these.
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_TARGETS  := $(sort $(patsubst tests/fuzz/fuzz_%.cpp,%,$(wildcard tests/fuzz/fuzz_*.cpp)))
# libFuzzer flags for every target, then per target: the long SQL statements (grown to 256 KB from
# short inputs) must each take well under the time-out, so that work growing faster than the text
# shows up as a finding.
FUZZ_FLAGS    := -timeout=25 -rss_limit_mb=4096 -print_final_stats=1
FUZZ_FLAGS_sqlitedialect := -max_len=16384
FUZZ_FLAGS_sqlitelong := -max_len=256 -timeout=10
# Qt's HTTP client tears its thread down after the request has returned; the leak check, which runs
# right after each input, now and then catches that half way and reports memory of Qt's as lost.
FUZZ_FLAGS_provisioningget := -detect_leaks=0

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps fuzz-deps build run test bench fuzz format clean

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

fuzz-deps:
	@missing=""; \
	for p in $(FUZZ_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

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

# Runs every fuzz target for FUZZ_SECONDS on a copy of its corpus (tests/fuzz/corpus/<target>) in a
# clang build with libFuzzer, ASan and UBSan; prints executions and findings per target and fails
# when anything was found. Work, new inputs and findings: $(FUZZ_BUILD)/fuzz/<target>/.
fuzz: deps fuzz-deps
	@test -f $(FUZZ_BUILD)/build.ninja || \
	  cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DDOLVERA_FUZZ=ON
	@grep -q '^DOLVERA_FUZZ:BOOL=ON' $(FUZZ_BUILD)/CMakeCache.txt || \
	  { echo "$(FUZZ_BUILD) is not a fuzz build; remove it or set FUZZ_BUILD"; exit 1; }
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets
	@failed=0; \
	$(foreach t,$(FUZZ_TARGETS),\
	  work=$(FUZZ_BUILD)/fuzz/$(t); rm -rf $$work; mkdir -p $$work/corpus $$work/findings; \
	  cp tests/fuzz/corpus/$(t)/* $$work/corpus/; \
	  echo "fuzz_$(t): $(FUZZ_SECONDS) s ..."; \
	  $(FUZZ_BUILD)/bin/fuzz_$(t) -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$$work/findings/ \
	    $(FUZZ_FLAGS) $(FUZZ_FLAGS_$(t)) $$work/corpus >$$work/log 2>&1; \
	  runs=$$(grep -o 'number_of_executed_units: *[0-9]*' $$work/log | grep -o '[0-9]*$$'); \
	  found=$$(ls $$work/findings | wc -l); \
	  printf '  %-18s %12s executions  %s finding(s)\n' $(t) "$${runs:-?}" $$found; \
	  for f in $$work/findings/*; do [ -e "$$f" ] && echo "    $$f (log: $$work/log)"; done; \
	  [ $$found -eq 0 ] || failed=1;) \
	exit $$failed

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
