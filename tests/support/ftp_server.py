"""A pyftpdlib server on 127.0.0.1 for the update download tests.

    ftp_server.py ROOT USER PASSWORD [--stall-after N] [--no-greeting] [--tls | --broken-tls]

Serves ROOT read-only to USER/PASSWORD and prints its port on the first line of stdout.
--stall-after N  sends the first N bytes of a file, then stops sending while keeping the
                 connections open.
--no-greeting    takes connections and never says a word.
--tls            requires TLS on the control connection (a certificate made on the spot).
--broken-tls     answers AUTH TLS with yes and goes on in plain text, so the handshake fails.
Run with /usr/bin/python3: Debian's python3-pyftpdlib (and python3-openssl for --tls).
"""
import argparse
import datetime
import os
import socket
import sys
import tempfile
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def silent_server():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        held.append(s.accept()[0])


class StallingFile:
    """Gives the first `limit` bytes, then blocks the server's only thread."""

    def __init__(self, f, limit):
        self._f = f
        self._left = limit

    def read(self, n=-1):
        if self._left <= 0:
            time.sleep(3600)
        n = self._left if n is None or n < 0 else min(n, self._left)
        data = self._f.read(n)
        self._left -= len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._f, name)


def make_certificate(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import rsa
    from cryptography.x509.oid import NameOID

    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=1))
            .sign(key, hashes.SHA256()))
    path = os.path.join(folder, "server.pem")
    with open(path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM,
                                  serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    return path


def main():
    p = argparse.ArgumentParser()
    p.add_argument("root")
    p.add_argument("user")
    p.add_argument("password")
    p.add_argument("--stall-after", type=int, default=-1)
    p.add_argument("--no-greeting", action="store_true")
    p.add_argument("--tls", action="store_true")
    p.add_argument("--broken-tls", action="store_true")
    a = p.parse_args()
    if a.no_greeting:
        silent_server()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elr")

    base = FTPHandler
    if a.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        pass

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1
    Handler.use_sendfile = False
    if a.tls:
        Handler.certfile = make_certificate(tempfile.mkdtemp())
        Handler.tls_control_required = True
    if a.broken_tls:
        def ftp_AUTH(self, line):
            self.respond("234 AUTH TLS successful.")
            self.hello_expected = True

        def collect_incoming_data(self, data):
            # The client's TLS hello gets a plain-text answer.
            if getattr(self, "hello_expected", False):
                self.hello_expected = False
                self.respond("500 No TLS here after all.")
            FTPHandler.collect_incoming_data(self, data)

        Handler.ftp_AUTH = ftp_AUTH
        Handler.collect_incoming_data = collect_incoming_data
        Handler.proto_cmds = dict(FTPHandler.proto_cmds)
        Handler.proto_cmds["AUTH"] = dict(perm=None, auth=False, arg=True, help="")
    if a.stall_after >= 0:
        limit = a.stall_after

        class Stalling(AbstractedFS):
            def open(self, filename, mode):
                return StallingFile(super().open(filename, mode), limit)

        Handler.abstracted_fs = Stalling

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
