"""A pyftpdlib server on 127.0.0.1 for the update download tests.

    ftp_server.py ROOT USER PASSWORD [options]

Serves ROOT read-only to USER/PASSWORD and prints its port on the first line of stdout.
What a file's data does (any RETR):
--stall-after N    sends the first N bytes, then stops sending while keeping the connections open.
--cut-after N      sends the first N bytes, then ends the transfer as complete (226).
--endless          sends zeros without end after the file's own bytes.
--drip             sends one byte every quarter of a second.
What the server does:
--no-size          refuses SIZE, so the client learns no size before the data.
--no-greeting      takes connections and never says a word.
--garbage-greeting takes connections and greets with a line that is no FTP reply.
--tls              requires TLS on the control connection (a certificate made on the spot).
--tls-optional     offers TLS on the control connection without requiring it.
--broken-tls       answers AUTH TLS with yes and goes on in plain text, so the handshake fails.
--ccc              with --tls/--tls-optional: accepts CCC, ending TLS on the control connection after
                   the login (the server sends its close_notify first, as proftpd does).
--nat              stands for a router whose FTP helper must rewrite PORT/EPRT: one that arrives over
                   an encrypted control connection is accepted but its data connection never comes.
--log FILE         writes one line per command received: "<session> <tls|plain> <COMMAND>".
Run with /usr/bin/python3: Debian's python3-pyftpdlib (and python3-openssl for TLS).
"""
import argparse
import datetime
import itertools
import os
import socket
import sys
import tempfile
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def raw_server(greeting):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        c = s.accept()[0]
        if greeting:
            c.sendall(greeting)
        held.append(c)


class ShapedFile:
    """A file's data as the options shape it. Sleeping blocks the server's only thread, which is
    what a stalled or slow server looks like from the client."""

    def __init__(self, f, a):
        self._f = f
        self._a = a
        self._sent = 0

    def read(self, n=-1):
        a = self._a
        n = 65536 if n is None or n < 0 else n
        if 0 <= a.stall_after <= self._sent:
            time.sleep(3600)
        if 0 <= a.cut_after <= self._sent:
            return b""
        for limit in (a.stall_after, a.cut_after):
            if limit >= 0:
                n = min(n, limit - self._sent)
        if a.drip:
            time.sleep(0.25)
            n = 1
        data = self._f.read(n)
        if not data and a.endless:
            data = bytes(n)
        self._sent += len(data)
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
    p.add_argument("--cut-after", type=int, default=-1)
    p.add_argument("--endless", action="store_true")
    p.add_argument("--drip", action="store_true")
    p.add_argument("--no-size", action="store_true")
    p.add_argument("--no-greeting", action="store_true")
    p.add_argument("--garbage-greeting", action="store_true")
    p.add_argument("--tls", action="store_true")
    p.add_argument("--tls-optional", action="store_true")
    p.add_argument("--broken-tls", action="store_true")
    p.add_argument("--ccc", action="store_true")
    p.add_argument("--nat", action="store_true")
    p.add_argument("--log")
    a = p.parse_args()
    if a.no_greeting or a.garbage_greeting:
        raw_server(b"SSH-2.0-OpenSSH_9.2p1\r\n" if a.garbage_greeting else None)

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elr")

    tls = a.tls or a.tls_optional
    base = FTPHandler
    if tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler
    log = open(a.log, "a", buffering=1) if a.log else None
    sessions = itertools.count(1)

    class Handler(base):
        def on_connect(self):
            self.session = next(sessions)

        def encrypted(self):
            return bool(getattr(self, "_ssl_established", False))

        def pre_process_command(self, line, cmd, arg):
            if log:
                log.write("%d %s %s\n" % (self.session, "tls" if self.encrypted() else "plain", cmd))
            return super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1
    Handler.use_sendfile = False
    if tls:
        Handler.certfile = make_certificate(tempfile.mkdtemp())
        Handler.tls_control_required = a.tls
    if a.ccc:
        from OpenSSL import SSL

        def ftp_CCC(self, line):
            if not self.encrypted():
                self.respond("533 Command channel is not protected.")
                return
            self.respond("200 Command channel cleared.")
            conn = self.socket
            conn.set_shutdown(SSL.RECEIVED_SHUTDOWN)
            conn.shutdown()  # our close_notify; the client answers with none
            self.socket = conn._socket
            self._ssl_requested = self._ssl_established = False

        Handler.ftp_CCC = ftp_CCC
        Handler.proto_cmds = dict(base.proto_cmds)
        Handler.proto_cmds["CCC"] = dict(perm=None, auth=True, arg=False, help="")
    if a.nat:
        def data_port(original):
            def command(self, line):
                if self.encrypted():
                    self.respond("200 Active data connection established.")
                else:
                    original(self, line)
            return command

        Handler.ftp_PORT = data_port(FTPHandler.ftp_PORT)
        Handler.ftp_EPRT = data_port(FTPHandler.ftp_EPRT)
    if a.no_size:
        Handler.ftp_SIZE = lambda self, path: self.respond("502 Command not implemented.")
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
    if any((a.stall_after >= 0, a.cut_after >= 0, a.endless, a.drip)):
        class Shaped(AbstractedFS):
            def open(self, filename, mode):
                return ShapedFile(super().open(filename, mode), a)

        Handler.abstracted_fs = Shaped

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
