#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamp server for the signing check: answers every POSTed time-stamp query with
`openssl ts -reply`, on 127.0.0.1 and a free port, which it prints as its first line.

    timestamp-server.py OPENSSL_TS_CONFIG WORK_FOLDER
"""
import http.server
import os
import subprocess
import sys

config, folder = sys.argv[1], sys.argv[2]


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(folder, "query.tsq")
        reply = os.path.join(folder, "reply.tsr")
        with open(query, "wb") as file:
            file.write(self.rfile.read(int(self.headers.get("Content-Length", "0"))))
        answered = subprocess.run(
            ["openssl", "ts", "-reply", "-config", config, "-queryfile", query, "-out", reply],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not answered:
            self.send_error(500)
            return
        with open(reply, "rb") as file:
            data = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *arguments):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimeStampHandler)
print(server.server_address[1], flush=True)
server.serve_forever()
