# SPDX-License-Identifier: MIT
"""A peer that never answers: a Unix socket that accepts every connection
and never writes a byte to it, holding each one open. It stands for a
stopped session bus or a sound server that hangs."""

import socket
import threading


class SilentSocket:
    def __init__(self, path):
        self.path = path
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(path)
        self.sock.listen(16)
        self.accepted = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.accepted.append(conn)

    def close(self):
        self.sock.close()
        for conn in self.accepted:
            conn.close()
