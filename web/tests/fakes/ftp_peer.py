#!/usr/bin/python3
"""A loopback FTP server for tests, on pyftpdlib.

Prints "port N" once it listens on 127.0.0.1, then serves until stdin closes (the test ended).

  ftp_peer.py --root DIR --user U --password-file F [--tls CERT KEY] [--rate BYTES_PER_S]
              [--refuse-rename] [--refuse-store REPLY] [--delete-after-stor NAME]
"""
import argparse
import logging
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def with_fixed_receive_buffer(base):
    class Dtp(base):
        # A data connection read slowly on a loaded machine sees long round trips, and the kernel grows its
        # receive buffer towards megabytes: the server's end would then have taken in (and acknowledged) far
        # more than its file holds. A fixed buffer keeps that distance to a known bound, which the upload
        # progress tests rely on.
        def __init__(self, sock, cmd_channel):
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 128 * 1024)
            super().__init__(sock, cmd_channel)

    return Dtp


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--root', required=True)
    p.add_argument('--user', required=True)
    p.add_argument('--password-file', required=True)
    p.add_argument('--tls', nargs=2)
    p.add_argument('--rate', type=int, default=0)
    p.add_argument('--refuse-rename', action='store_true')
    p.add_argument('--refuse-store')
    a = p.parse_args()
    # Quiet: errors only, into the peer's log.
    logging.basicConfig(level=logging.ERROR)
    with open(a.password_file, encoding='utf-8') as f:
        password = f.read().strip()
    auth = DummyAuthorizer()
    auth.add_user(a.user, password, a.root, perm='elradfmwMT')

    base = FTPHandler
    dtp = None
    if a.tls:
        from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler

        class ReadingTlsDtp(TLS_DTPHandler):
            # A client that starts the data connection's handshake before it sends STOR (as libcurl
            # does) would be reset by a handler that waits for the command before reading.

            def readable(self):
                return True if getattr(self, '_ssl_accepting', False) else super().readable()

        base = TLS_FTPHandler
        dtp = ReadingTlsDtp
    if a.rate:
        if dtp is None:
            dtp = ThrottledDTPHandler
        dtp.read_limit = a.rate
        dtp = with_fixed_receive_buffer(dtp)

    class Handler(base):
        pass

    Handler.authorizer = auth
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False
    if dtp is not None:
        Handler.dtp_handler = dtp
    if a.tls:
        Handler.certfile = a.tls[0]
        Handler.keyfile = a.tls[1]
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    if a.refuse_rename:
        def ftp_RNTO(self, path):
            self.respond('553 Rename refused.')
        Handler.ftp_RNTO = ftp_RNTO
    if a.refuse_store:
        def ftp_STOR(self, file, mode='w'):
            self.respond(a.refuse_store)
        Handler.ftp_STOR = ftp_STOR
    Handler.banner = 'qx test peer'

    server = FTPServer(('127.0.0.1', 0), Handler)
    print('port %d' % server.socket.getsockname()[1], flush=True)

    def watch():
        sys.stdin.read()
        server.close_all()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    server.serve_forever(timeout=0.5)


if __name__ == '__main__':
    main()
