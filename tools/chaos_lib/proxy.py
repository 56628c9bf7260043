"""A TCP proxy between the clients and the game port that can hurt the connections on purpose.

One thread serves every connection with a selector. Each direction of a connection keeps a queue
of chunks with the time they may leave, so delays and stalls hold bytes back instead of
dropping them; cuts forward part of a chunk and then close both sides.
"""

import collections
import selectors
import socket
import struct
import threading
import time

TO_SERVER, TO_CLIENT = 0, 1
MAX_QUEUED_BYTES = 4 * 1024 * 1024  # a connection holding more than this is closed
READ_SIZE = 65536
BYTES_PER_SLOW_WRITE = 1
SLOW_WRITES_PER_TURN = 512


def is_loopback(host):
    return host == "::1" or host.startswith("127.")


class Pipe:
    """One client connection and its connection to the game port."""

    def __init__(self, client, server):
        self.sockets = (client, server)  # index = where bytes come from: 0 client, 1 server
        self.queues = (collections.deque(), collections.deque())  # by direction
        self.queued = [0, 0]
        self.cut_after = [None, None]  # bytes still to forward in a direction before a cut
        self.closed = False

    def close(self, reset=False):
        if self.closed:
            return
        self.closed = True
        for sock in self.sockets:
            try:
                if reset:
                    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                sock.close()
            except OSError:
                pass


class FaultProxy:
    def __init__(self, listen_port, target_port, host="127.0.0.1"):
        if not is_loopback(host):
            raise ValueError("the proxy serves loopback addresses only")
        self.host = host
        self.target_port = target_port
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((host, listen_port))
        self.listener.listen(64)
        self.listener.setblocking(False)
        self.port = self.listener.getsockname()[1]
        self.pipes = []
        self.lock = threading.Lock()
        self.delay_s = 0.0
        self.stall_until = 0.0
        self.slow_until = 0.0
        self.pending_cuts = []  # (direction, pipes to cut: None for all)
        self.pending_drops = 0
        self.connections_accepted = 0
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._serve, name="chaos-proxy", daemon=True)

    # The fault controls, called from the runner's thread.

    def start(self):
        self.thread.start()

    def stop(self):
        self.stopping.set()
        self.thread.join(timeout=5)
        for pipe in list(self.pipes):
            pipe.close()
        self.listener.close()

    def drop_all(self):
        with self.lock:
            self.pending_drops += 1

    def cut_mid_frame(self, direction):
        with self.lock:
            self.pending_cuts.append(direction)

    def set_delay(self, seconds):
        with self.lock:
            self.delay_s = seconds

    def stall(self, seconds):
        with self.lock:
            self.stall_until = time.monotonic() + seconds

    def slow_writes(self, seconds):
        with self.lock:
            self.slow_until = time.monotonic() + seconds

    def open_connections(self):
        with self.lock:
            return sum(1 for pipe in self.pipes if not pipe.closed)

    # The serving thread.

    def _serve(self):
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.listener, selectors.EVENT_READ, None)
        while not self.stopping.is_set():
            self._apply_pending_faults()
            with self.lock:
                self.pipes = [pipe for pipe in self.pipes if not pipe.closed]
            for key, _ in self.selector.select(timeout=self._next_wait()):
                if key.data is None:
                    self._accept()
                else:
                    pipe, index = key.data
                    self._read(pipe, index)
            self._flush_all()
        self.selector.close()

    def _close(self, pipe, reset=False):
        # Unregistered before closing: a closed socket's number may come back for a new one.
        if pipe.closed:
            return
        for sock in pipe.sockets:
            try:
                self.selector.unregister(sock)
            except (KeyError, ValueError):
                pass
        pipe.close(reset)

    def _accept(self):
        for _ in range(16):
            try:
                client, _ = self.listener.accept()
            except (BlockingIOError, InterruptedError):
                return
            server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            server.settimeout(2.0)
            try:
                server.connect((self.host, self.target_port))
            except OSError:
                # The game server is down: the client meets a refused connection, as it would.
                server.close()
                Pipe(client, server).close(reset=True)  # never registered
                continue
            for sock in (client, server):
                sock.setblocking(False)
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            pipe = Pipe(client, server)
            for index, sock in enumerate(pipe.sockets):
                self.selector.register(sock, selectors.EVENT_READ, (pipe, index))
            with self.lock:
                self.pipes.append(pipe)
                self.connections_accepted += 1

    def _read(self, pipe, index):
        if pipe.closed:
            return
        try:
            data = pipe.sockets[index].recv(READ_SIZE)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self._close(pipe)
            return
        direction = TO_SERVER if index == 0 else TO_CLIENT
        with self.lock:
            release = max(time.monotonic() + self.delay_s, self.stall_until)
        pipe.queues[direction].append([release, data])
        pipe.queued[direction] += len(data)
        if pipe.queued[direction] > MAX_QUEUED_BYTES:
            self._close(pipe)

    def _apply_pending_faults(self):
        with self.lock:
            drops, self.pending_drops = self.pending_drops, 0
            cuts, self.pending_cuts = self.pending_cuts, []
        if drops:
            for pipe in self.pipes:
                self._close(pipe, reset=True)
        for direction in cuts:
            for pipe in self.pipes:
                if pipe.cut_after[direction] is None:
                    pipe.cut_after[direction] = -1  # decided on the next chunk

    def _next_wait(self):
        now = time.monotonic()
        wait = 0.05
        for pipe in self.pipes:
            for queue in pipe.queues:
                if queue:
                    wait = min(wait, max(0.0, queue[0][0] - now))
        return wait

    def _flush_all(self):
        now = time.monotonic()
        with self.lock:
            slow = now < self.slow_until
        for pipe in self.pipes:
            for direction in (TO_SERVER, TO_CLIENT):
                if not pipe.closed:
                    self._flush(pipe, direction, now, slow)

    def _flush(self, pipe, direction, now, slow):
        queue = pipe.queues[direction]
        sock = pipe.sockets[1 if direction == TO_SERVER else 0]
        writes = 0
        while queue and queue[0][0] <= now and not pipe.closed:
            chunk = queue[0][1]
            if pipe.cut_after[direction] == -1:
                # Half of the next chunk, then nothing: the peer holds an unfinished frame.
                pipe.cut_after[direction] = max(1, len(chunk) // 2) if len(chunk) > 1 else 0
            limit = len(chunk)
            if pipe.cut_after[direction] is not None:
                limit = min(limit, pipe.cut_after[direction])
                if limit == 0:
                    self._close(pipe, reset=True)
                    return
            if slow:
                limit = min(limit, BYTES_PER_SLOW_WRITE)
            try:
                sent = sock.send(chunk[:limit])
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                self._close(pipe)
                return
            pipe.queued[direction] -= sent
            if pipe.cut_after[direction] is not None:
                pipe.cut_after[direction] -= sent
            if sent == len(chunk):
                queue.popleft()
            else:
                queue[0][1] = chunk[sent:]
            writes += 1
            if slow and writes >= SLOW_WRITES_PER_TURN:
                return
