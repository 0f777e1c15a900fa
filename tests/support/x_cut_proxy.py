#!/usr/bin/env python3
"""An X display that breaks: it passes its clients' connections through to a real server
and closes them all once the clients have sent a given number of bytes, as a server that
dies at that moment would. Usage: x_cut_proxy.py SERVER_DISPLAY BYTES
Prints the display it takes (":N") once it accepts connections, and ends after the cut.
The display number is held the X way, by /tmp/.X<N>-lock, so no server picks it meanwhile."""
import os
import select
import signal
import socket
import sys

signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # ends through the clean-up below

server_display, cut_after = sys.argv[1], int(sys.argv[2])
for number in range(300, 400):
    lock = f"/tmp/.X{number}-lock"
    try:
        fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
    except FileExistsError:
        continue
    os.write(fd, f"{os.getpid():10d}\n".encode())
    os.close(fd)
    path = f"/tmp/.X11-unix/X{number}"
    if os.path.exists(path):
        os.unlink(lock)
        continue
    break
else:
    sys.exit("no free display number")
try:
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(1)
    listener.settimeout(60)
    print(f":{number}", flush=True)
    real = "/tmp/.X11-unix/X" + server_display.lstrip(":").split(".")[0]
    peer = {}  # each end of each connection -> the other end
    sent = 0  # by the clients, over all their connections
    while sent < cut_after:
        ready, _, _ = select.select([listener, *peer], [], [], 60)
        if not ready:
            break
        for end in ready:
            if end is listener:
                client, _ = listener.accept()
                server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                server.connect(real)
                peer[client], peer[server] = server, client
                continue
            if end not in peer:
                continue
            data = end.recv(65536)
            if not data:
                other = peer.pop(end)
                peer.pop(other, None)
                end.close()
                other.close()
                continue
            if end.getpeername() == real:  # from the server
                peer[end].sendall(data)
            else:
                data = data[: cut_after - sent]
                peer[end].sendall(data)
                sent += len(data)
    for end in peer:
        end.close()
finally:
    os.unlink(path)
    os.unlink(lock)
