"""HTTP server on 127.0.0.1 for the provisioning tests.

Usage: reply_server.py DIR
Prints the port it listens on, then serves every GET from files in DIR that the test rewrites
between requests:
  mode     "200", "404", "500", ... answer with that status and the bytes of DIR/body;
           "flood": status 200 and an endless body; "silent": accept, read the request, never answer
  body     the reply's bytes
  request  written by the server: the path and query of the last request
"""
import http.server
import os
import sys
import time

folder = sys.argv[1]


def read(name, default=b""):
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(folder, "request"), "wb") as f:
            f.write(self.path.encode("latin-1"))
        mode = read("mode", b"200").strip().decode()
        if mode == "silent":
            time.sleep(3600)
            return
        try:
            if mode == "flood":
                self.send_response(200)
                self.end_headers()
                chunk = b"<app user='x'/>" * 4096
                while True:
                    self.wfile.write(chunk)
            body = read("body")
            self.send_response(int(mode))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
