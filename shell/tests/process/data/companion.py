#!/usr/bin/python3
"""Stand-in for the companion monitor program: listens under its receiver title, records every text
word it gets (one a line) and answers each frame with an i64 0, or stays mute. Prints "ready" once it
listens. It takes one connection at a time, as it comes: on a loaded machine a sender may give up
waiting for the answer and go, and its word is still recorded (the answer then finds nobody).

    companion.py <socket path> <log file> [--mute | --late] [--exit-on-doexit]

--late answers each frame only after 2.5 s, when the program has stopped waiting for it (as a loaded
machine does).
"""
import os
import socket
import struct
import sys
import time


def main():
    path, log = sys.argv[1], sys.argv[2]
    mute = '--mute' in sys.argv
    late = '--late' in sys.argv
    exit_on_doexit = '--exit-on-doexit' in sys.argv
    os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    print('ready', flush=True)
    while True:
        conn, _ = server.accept()
        buf = b''
        while True:
            try:
                chunk = conn.recv(65536)
            except ConnectionResetError:
                chunk = b''
            if not chunk:
                break
            buf += chunk
            while len(buf) >= 20:
                marker, code, _wparam, size = struct.unpack('<4sIQI', buf[:20])
                if marker != b'QXCD' or len(buf) < 20 + size:
                    break
                body, buf = buf[20:20 + size], buf[20 + size:]
                word = body.split(b'\0', 1)[0].decode('utf-8', 'replace') if code == 77139 else ''
                with open(log, 'a') as f:
                    f.write(word + '\n')
                if late:
                    time.sleep(2.5)
                if not mute:
                    try:
                        conn.sendall(struct.pack('<q', 0))
                    except (BrokenPipeError, ConnectionResetError):
                        pass  # the sender stopped waiting
                if exit_on_doexit and word == 'app:doexit':
                    conn.close()
                    server.close()
                    os.unlink(path)
                    return
        conn.close()


if __name__ == '__main__':
    main()
