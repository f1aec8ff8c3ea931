"""What the module's tests share: the built command, run as a process, is
the reference every answer of the module is held to."""

import json
import random
import subprocess

import pytest


def pytest_addoption(parser):
    parser.addoption("--zarv", required=True, help="the built zarv command")


class Command:
    """The zarv command, its JSON answers read back as Python values (the
    shortest texts it writes read back as the same doubles)."""

    def __init__(self, path):
        self.path = path

    def run(self, *args, text=None, status=(0,)):
        done = subprocess.run([self.path, *args], input=text, capture_output=True,
                              env={"LANG": "C.UTF-8"}, check=False)
        assert done.returncode in status, (args, done.returncode, done.stderr)
        return done.stdout.decode()

    def json(self, *args, status=(0,)):
        return json.loads(self.run("--format=json", *args, status=status))

    def batch(self, lines, *args, status=(0, 1)):
        """The answers of a batch, one for each line, in order."""
        out = self.run("--batch", "--format=json", *args,
                       text=("\n".join(lines) + "\n").encode(), status=status)
        answers = [json.loads(line) for line in out.splitlines()]
        assert [a["line"] for a in answers] == list(range(1, len(lines) + 1))
        return answers


@pytest.fixture(scope="session")
def command(request):
    return Command(request.config.getoption("--zarv"))


FIELD = "ABCDEFGHIJKLMNOPQR"
SUBSQUARE = "ABCDEFGHIJKLMNOPQRSTUVWX"
DIGIT = "0123456789"


def random_locator(rng, length):
    """A locator of `length` characters, each letter in either case."""
    parts = [FIELD, FIELD, DIGIT, DIGIT, SUBSQUARE, SUBSQUARE, DIGIT, DIGIT, SUBSQUARE, SUBSQUARE]
    chars = [rng.choice(parts[i]) for i in range(length)]
    return "".join(c.lower() if rng.random() < 0.3 else c for c in chars)


def random_locators(rng, count, lengths=(2, 4, 6, 8, 10)):
    return [random_locator(rng, rng.choice(lengths)) for _ in range(count)]


@pytest.fixture
def rng():
    return random.Random(20260622)
