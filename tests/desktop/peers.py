# Debian's daemons and the kernel's tables as the desktop tests meet them: inetd with its own
# built-in services on the addresses given, and the TCP sockets the system has.
import os
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
import desktop  # noqa: E402

INETD = "/usr/sbin/inetd"


def family_of(address):
    return socket.AF_INET6 if ":" in address else socket.AF_INET


def tcp_rows():
    """The rows of the kernel's tables of TCP sockets, IPv4 and IPv6, split into fields."""
    rows = []
    for name in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(name) as table:
            rows += [line.split() for line in table][1:]
    return rows


def table_address(address, port):
    """An address and port as the kernel's TCP tables write them."""
    packed = socket.inet_pton(family_of(address), address)
    # Each 32-bit word in the machine's byte order.
    words = [packed[i:i + 4][::-1].hex().upper() for i in range(0, len(packed), 4)]
    return f"{''.join(words)}:{port:04X}"


class Inetd:
    """Debian's inetd with only its own built-in services, one at each address:service given
    (as "127.0.0.2:daytime", or "[::1]:daytime" for a tcp6 entry). inetd writes its pid file
    into /run, so it runs with a scratch folder of its own mounted there."""

    def __init__(self, *services):
        self.services = services

    def __enter__(self):
        if not os.access(INETD, os.X_OK):
            raise AssertionError("inetd is not installed (Debian package openbsd-inetd)")
        self.folder = tempfile.TemporaryDirectory(prefix="wendle-inetd.")
        config = os.path.join(self.folder.name, "inetd.conf")
        with open(config, "w") as file:
            for service in self.services:
                protocol = "tcp6" if service.startswith("[") else "tcp"
                file.write(f"{service} stream {protocol} nowait root internal\n")
        run = os.path.join(self.folder.name, "run")
        os.mkdir(run)
        self.process = subprocess.Popen(
            ["unshare", "--mount", "sh", "-c", 'mount --bind "$0" /run && exec "$@"', run,
             INETD, "-d", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop.wait_until(self._listening, what="inetd's " + ", ".join(self.services))
        return self

    def _listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"inetd ended with {self.process.returncode}")
        listening = {row[1] for row in tcp_rows() if row[3] == "0A"}
        for service in self.services:
            address, name = service.rsplit(":", 1)
            port = socket.getservbyname(name, "tcp")
            if table_address(address.strip("[]"), port) not in listening:
                return False
        return True

    def __exit__(self, *exc):
        desktop.stop(self.process)
        self.folder.cleanup()
