"""The processes the runner starts: the local servers and the headless desktop hosts.

Every line a process writes is read by a thread of its own, stamped with the runner's clock on
arrival and handed to a callback, and kept in a log file of the run directory.
"""

import os
import re
import signal
import socket
import subprocess
import threading
import time

READY_PATTERN = re.compile(r"^READY http=(\d+) game=(\d+) tls=(\d+)$")


def free_loopback_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def read_lines(stream, log_path, on_line):
    """Reads until the stream ends; every line goes to the log and to on_line(time, text)."""
    with open(log_path, "a", encoding="utf-8", errors="replace") as log:
        for raw in iter(stream.readline, b""):
            text = raw.decode("utf-8", errors="replace").rstrip("\n")
            now = time.monotonic()
            log.write("%.3f %s\n" % (now, text))
            on_line(now, text)


def stop_process(process, grace_s=5.0):
    """SIGTERM, then SIGKILL after the grace time; a stopped process is continued first."""
    if process is None or process.poll() is not None:
        return
    try:
        process.send_signal(signal.SIGCONT)
        process.terminate()
        process.wait(timeout=grace_s)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace_s)
    except ProcessLookupError:
        pass


def proc_figures(pid):
    """Resident memory (KiB), open descriptors and threads of a live process, from /proc."""
    figures = {"rss_kib": None, "fds": None, "threads": None}
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    figures["rss_kib"] = int(line.split()[1])
                elif line.startswith("Threads:"):
                    figures["threads"] = int(line.split()[1])
        figures["fds"] = len(os.listdir("/proc/%d/fd" % pid))
    except (OSError, ValueError):
        pass
    return figures


class LocalServers:
    """tamarack-local-servers on fixed loopback ports, so that a restart takes the same ones."""

    def __init__(self, binary, state_dir, log_path, advertised_game_port, table_options, on_line):
        self.binary = binary
        self.state_dir = state_dir
        self.log_path = log_path
        self.ports = {"http": free_loopback_port(), "game": free_loopback_port(), "tls": free_loopback_port()}
        self.advertised_game_port = advertised_game_port
        self.table_options = table_options
        self.on_line = on_line
        self.process = None
        self.reader = None
        self.starts = 0
        self.stopped_on_purpose = False  # SIGSTOP in force

    def start(self, timeout_s=20.0):
        os.makedirs(self.state_dir, mode=0o700, exist_ok=True)
        command = [self.binary, "--game-port", str(self.ports["game"]), "--tls-port", str(self.ports["tls"]),
                   "--http-port", str(self.ports["http"]), "--advertised-game-port",
                   str(self.advertised_game_port), "--state-dir", self.state_dir] + self.table_options
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
        self.starts += 1
        self.stopped_on_purpose = False
        ready = threading.Event()
        epoch = self.starts

        def on_stdout(now, text):
            if READY_PATTERN.match(text):
                ready.set()

        threading.Thread(target=read_lines, args=(self.process.stdout, self.log_path, on_stdout),
                         daemon=True).start()
        self.reader = threading.Thread(
            target=read_lines, args=(self.process.stderr, self.log_path, lambda t, s: self.on_line(epoch, t, s)),
            daemon=True)
        self.reader.start()
        deadline = time.monotonic() + timeout_s
        while not ready.wait(0.1):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the local servers did not start (see %s)" % self.log_path)

    @property
    def web_service_url(self):
        return "http://127.0.0.1:%d" % self.ports["http"]

    def is_up(self):
        return self.process is not None and self.process.poll() is None and not self.stopped_on_purpose

    def pause(self):
        self.process.send_signal(signal.SIGSTOP)
        self.stopped_on_purpose = True

    def resume(self):
        self.process.send_signal(signal.SIGCONT)
        self.stopped_on_purpose = False

    def kill(self):
        self.process.kill()
        self.process.wait(timeout=10)

    def stop(self):
        stop_process(self.process)


class HeadlessClient:
    """One desktop host, as ./run starts it, with a data directory of its own."""

    def __init__(self, index, root, java_home, run_dir, web_service_url, truststore, on_line):
        self.index = index
        self.data_dir = os.path.join(run_dir, "client-%d" % index)
        self.log_path = os.path.join(run_dir, "client-%d.log" % index)
        self.root = root
        self.java_home = java_home
        self.web_service_url = web_service_url
        self.truststore = truststore
        self.on_line = on_line
        self.process = None
        self.quitting = False
        self.paused = False

    def start(self):
        os.makedirs(self.data_dir, mode=0o700, exist_ok=True)
        environment = dict(os.environ)
        jsig = os.path.join(self.java_home, "lib", "libjsig.so")
        if os.path.isfile(jsig):
            environment["LD_PRELOAD"] = jsig + (":" + environment["LD_PRELOAD"] if environment.get("LD_PRELOAD") else "")
        environment.pop("DISPLAY", None)  # headless, whatever the caller's terminal has
        build = os.path.join(self.root, "build")
        command = [os.path.join(self.java_home, "bin", "java"), "-Dtamarack.truststore=" + self.truststore,
                   "-cp", os.path.join(build, "lib", "tamarack.jar"), "com.moorfield.tamarack.DesktopHost",
                   "--library", os.path.join(build, "lib", "libtamarack.so"),
                   "--assets", os.path.join(self.root, "assets"), "--data-dir", self.data_dir,
                   "--web-service", self.web_service_url, "--headless",
                   # A small surface: the frames are drawn in software, and the run is about the network.
                   "--size", "568x320"]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, cwd=self.root, env=environment,
                                        start_new_session=True)
        threading.Thread(target=read_lines,
                         args=(self.process.stdout, self.log_path, lambda t, s: self.on_line(self.index, t, s)),
                         daemon=True).start()

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def exit_status(self):
        return None if self.process is None else self.process.poll()

    def pause(self, by_signal):
        self.paused = True
        self._signal_or_key(signal.SIGUSR1, b"p\n", by_signal)

    def resume(self, by_signal):
        self.paused = False
        self._signal_or_key(signal.SIGUSR2, b"r\n", by_signal)

    def _signal_or_key(self, signum, key, by_signal):
        if not self.alive():
            return
        try:
            if by_signal:
                self.process.send_signal(signum)
            else:
                self.process.stdin.write(key)
                self.process.stdin.flush()
        except (OSError, ValueError):
            pass

    def figures(self):
        return proc_figures(self.process.pid) if self.alive() else {"rss_kib": None, "fds": None, "threads": None}

    def quit(self, grace_s=15.0):
        """"q" on standard input, then SIGTERM and SIGKILL if the host does not go."""
        if self.process is None:
            return
        self.quitting = True
        if self.alive():
            try:
                if self.paused:
                    self.process.stdin.write(b"r\n")
                self.process.stdin.write(b"q\n")
                self.process.stdin.flush()
            except (OSError, ValueError):
                pass
            try:
                self.process.wait(timeout=grace_s)
            except subprocess.TimeoutExpired:
                stop_process(self.process)
