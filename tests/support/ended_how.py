#!/usr/bin/env python3
"""Runs a command and says how it ended, which a shell's $? cannot: 143 is both "killed by
SIGTERM" and "exit(143)". Usage: ended_how.py PID_FILE HOW_FILE COMMAND [ARG...]
PID_FILE gets the command's process id as soon as it runs (signal that one, not this),
HOW_FILE "signal N" or "exit N" once it has ended; this ends with the shell's status."""
import os
import signal
import sys

pid_file, how_file, command = sys.argv[1], sys.argv[2], sys.argv[3:]
child = os.fork()
if child == 0:
    try:
        # Python ignores these two for itself; the command gets them as a shell gives them.
        for number in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
        os.execvp(command[0], command)
    finally:
        os._exit(127)
with open(pid_file + ".new", "w") as f:
    f.write(f"{child}\n")
os.rename(pid_file + ".new", pid_file)
_, status = os.waitpid(child, 0)
if os.WIFSIGNALED(status):
    how, code = f"signal {os.WTERMSIG(status)}", 128 + os.WTERMSIG(status)
else:
    how, code = f"exit {os.WEXITSTATUS(status)}", os.WEXITSTATUS(status)
with open(how_file, "w") as f:
    f.write(how + "\n")
sys.exit(code)
