"""The terminal page's back end: serves the page and, over a WebSocket, a shell in a
pseudo-terminal, on 127.0.0.1 only.

    terminal_server.py [--port N] [--events] [--cwd DIR] [--env NAME=VALUE]... [-- COMMAND...]

The first line on standard output is JSON: {"event": "listening", "port": N, "url": "..."}, the
page's URL with the run's token in its fragment. The WebSocket (/pty) is opened only for a request
that presents that token and comes from a page of this server's own origin, so neither another local
user nor a web page elsewhere can reach the shell. Each connection runs COMMAND (the user's own
shell by default, in their home directory) in a new pseudo-terminal; the shell ends with it.

Wire: binary messages are the terminal's bytes, both ways; a text message from the page is JSON,
{"cols": C, "rows": R}, the terminal's size. With --events, every connection, refusal, resize and
input, and each report that the page posts to /report (it does so when its fragment has
"report": {"event": "page", "report": ...}), is printed as one JSON line on standard output,
stamped with CLOCK_MONOTONIC ("at", ns), for tests and benchmarks that watch the terminal.

Runs with Debian's python3 and its aiohttp (python3-aiohttp)."""

import argparse
import asyncio
import fcntl
import hmac
import json
import os
import pathlib
import pwd
import secrets
import signal
import socket
import struct
import sys
import termios
import time

from aiohttp import WSMsgType, web

HERE = pathlib.Path(__file__).resolve().parent
PAGE = HERE / "page"
PACKAGES = HERE / "node_modules"
HOST = "127.0.0.1"
# A pty takes a size of up to 65535 columns and rows; a page that asks for more is not a terminal.
MAX_SIZE = 10000


def emit(event, **fields):
    """One event on standard output, stamped with the monotonic clock (ns) when it happened."""
    try:
        print(json.dumps({"event": event, "at": time.monotonic_ns(), **fields}), flush=True)
    except BrokenPipeError:
        # Whoever read the events has gone (a run that stops ends its reader first): the rest,
        # and what Python would flush at exit, go nowhere.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())


def user_shell():
    """The user's login shell, run as a terminal emulator runs it: interactive, not a login."""
    shell = os.environ.get("SHELL") or pwd.getpwuid(os.getuid()).pw_shell or "/bin/sh"
    return [shell]


class PtyWriter:
    """Writes the page's bytes to the pty's master without blocking the loop: what the pty's
    input queue cannot take yet waits, in order, until it can."""

    def __init__(self, loop, fd):
        self.loop, self.fd, self.pending = loop, fd, bytearray()

    def write(self, data):
        self.pending += data
        self._flush()

    def _flush(self):
        try:
            while self.pending:
                written = os.write(self.fd, self.pending)
                del self.pending[:written]
        except BlockingIOError:
            self.loop.add_writer(self.fd, self._flush)
            return
        except OSError:
            self.pending.clear()  # the shell has gone; its output side ends the session
        self.loop.remove_writer(self.fd)


def set_size(fd, cols, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


async def run_session(request, ws):
    config = request.app["config"]
    loop = asyncio.get_running_loop()
    master, slave = os.openpty()
    set_size(master, 80, 24)
    env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor")
    env.update(config.env)
    # setsid -c makes the pty the new session's controlling terminal, for job control and ^C.
    child = await asyncio.create_subprocess_exec(
        "setsid", "-c", *config.command, stdin=slave, stdout=slave, stderr=slave,
        cwd=config.cwd, env=env)
    os.close(slave)

    reader = asyncio.StreamReader()
    transport, _ = await loop.connect_read_pipe(
        lambda: asyncio.StreamReaderProtocol(reader),
        os.fdopen(master, "rb", buffering=0, closefd=False))
    writer = PtyWriter(loop, master)

    async def output():
        try:
            while data := await reader.read(65536):
                await ws.send_bytes(data)
        except (OSError, ConnectionResetError):
            pass  # EIO once the shell and everything it started have closed the pty
        await ws.close()

    pump = asyncio.create_task(output())
    try:
        async for message in ws:
            if message.type == WSMsgType.BINARY:
                if config.events:
                    emit("input", bytes=message.data.hex())
                writer.write(message.data)
            elif message.type == WSMsgType.TEXT:
                try:
                    size = json.loads(message.data)
                    cols, rows = int(size["cols"]), int(size["rows"])
                except (ValueError, KeyError, TypeError):
                    continue
                if 0 < cols <= MAX_SIZE and 0 < rows <= MAX_SIZE:
                    set_size(master, cols, rows)
                    if config.events:
                        emit("resize", cols=cols, rows=rows)
    finally:
        pump.cancel()
        loop.remove_writer(master)
        if child.returncode is None:
            try:
                os.killpg(child.pid, signal.SIGHUP)
            except ProcessLookupError:
                pass
        status = await child.wait()
        # The loop stops reading the pty before its descriptor goes, which the next session's
        # pty may get.
        transport.close()
        os.close(master)
        if config.events:
            emit("exit", status=status)


async def pty_socket(request):
    config = request.app["config"]
    origin = request.headers.get("Origin", "")
    presented = request.query.get("token", "")
    if not hmac.compare_digest(presented.encode(), config.token.encode()):
        reason = "token"
    elif origin != config.origin:
        reason = "origin"
    else:
        reason = None
    if reason:
        if config.events:
            emit("refused", reason=reason, origin=origin)
        raise web.HTTPForbidden(text="forbidden\n")
    ws = web.WebSocketResponse(max_msg_size=16 << 20)
    await ws.prepare(request)
    if config.events:
        emit("connected", origin=origin)
    await run_session(request, ws)
    return ws


async def page_report(request):
    emit("page", report=await request.json())
    return web.Response(status=204)


async def index(request):
    return web.FileResponse(PAGE / "index.html", headers={"Cache-Control": "no-store"})


class Config:
    def __init__(self, args):
        self.token = secrets.token_urlsafe(32)
        self.events = args.events
        self.command = args.command or user_shell()
        self.cwd = args.cwd or os.path.expanduser("~")
        self.env = dict(pair.split("=", 1) for pair in args.env)
        self.origin = ""


async def main(args):
    config = Config(args)
    app = web.Application()
    app["config"] = config
    app.router.add_get("/", index)
    app.router.add_get("/pty", pty_socket)
    if config.events:
        app.router.add_post("/report", page_report)
    app.router.add_static("/node_modules/", PACKAGES, follow_symlinks=False)
    app.router.add_static("/", PAGE, follow_symlinks=False)
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    listening = socket.socket()
    listening.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listening.bind((HOST, args.port))
    await web.SockSite(runner, listening).start()
    port = listening.getsockname()[1]
    config.origin = f"http://{HOST}:{port}"
    emit("listening", port=port, url=f"{config.origin}/#token={config.token}")

    stop = asyncio.Event()
    for signum in (signal.SIGINT, signal.SIGTERM):
        asyncio.get_running_loop().add_signal_handler(signum, stop.set)
    await stop.wait()
    await runner.cleanup()


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--port", type=int, default=0, help="0 (the default) picks a free one")
    parser.add_argument("--events", action="store_true", help="print what happens, as JSON lines")
    parser.add_argument("--cwd", help="where the shell starts (default: the home directory)")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="set in the shell's environment")
    parser.add_argument("command", nargs="*", help="what runs in the terminal (default: $SHELL)")
    args = parser.parse_args(argv)
    if any("=" not in pair for pair in args.env):
        parser.error("--env takes NAME=VALUE")
    return args


if __name__ == "__main__":
    try:
        asyncio.run(main(parse(sys.argv[1:])))
    except OSError as error:
        sys.exit(f"terminal_server.py: {error}")
