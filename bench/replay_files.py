#!/usr/bin/env python3
"""What `quopz --verify` costs on replays made large or long on purpose: the time it takes
and the most memory it holds, for a recorded game and for files built from it to cost as
much as the reader allows.

    bench/replay_files.py [build/quopz]

The files (written to a temporary folder):
  recorded game       a game of the corpus, as recorded
  8 MiB blank lines   the same game, then blank lines up to the reader's 8 MiB
  8 MiB of presses    the game's start, then input lines of 4096 presses each up to 8 MiB
  a day claimed       the game's start and no input, its end at a day of frames

Standard library only. Figures, not checks: nothing here fails on a slow machine.
"""

import json
import os
import resource
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS_GAME = os.path.join(ROOT, "tests", "replays", "free-play-quit-to-menu.qrp")
LIMIT = 8 << 20


def head_and_tail(game):
    """The game's lines up to its inputs, and its lines from `end` on."""
    head = game[: game.index("\ninput\n") + len("\ninput\n")]
    tail = game[game.index("\nend ") + 1 :]
    return head, tail


def files(game):
    head, tail = head_and_tail(game)
    blank = game + "\n" * (LIMIT - len(game))
    line = " ".join(["+A"] * 4096)
    presses, step = [head], 0
    size = len(head) + len(tail)
    while True:
        text = f"{step} {line}\n"
        if size + len(text) > LIMIT:
            break
        presses.append(text)
        size += len(text)
        step += 1
    presses.append(tail.replace(tail.split("\n")[0], f"end {step}", 1))
    day = head + tail.replace(tail.split("\n")[0], f"end {30 * 60 * 60 * 24}", 1)
    return [
        ("recorded game", game),
        ("8 MiB blank lines", blank),
        ("8 MiB of presses", "".join(presses)),
        ("a day claimed", day),
    ]


def verify(exe, path):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    proc = subprocess.Popen([exe, "--verify", path], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate()
    seconds = time.monotonic() - start
    # The child's own peak, not the largest of every child so far.
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return proc.returncode, seconds, usage.ru_maxrss, (out + err).decode(errors="replace").strip().splitlines()


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "quopz"))
    with open(CORPUS_GAME) as f:
        game = f.read()
    print(f"{'file':<20} {'size':>10} {'status':>6} {'time':>8} {'peak memory':>12}  verdict")
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files(game):
            path = os.path.join(folder, "bench.qrp")
            with open(path, "w") as f:
                f.write(text)
            # Each file in a process of its own, so one's peak is not another's.
            r, w = os.pipe()
            pid = os.fork()
            if pid == 0:
                os.close(r)
                status, seconds, peak_kib, said = verify(exe, path)
                os.write(w, json.dumps([status, seconds, peak_kib, said[-1] if said else ""]).encode())
                os._exit(0)
            os.close(w)
            with os.fdopen(r) as pipe:
                status, seconds, peak_kib, said = json.load(pipe)
            os.waitpid(pid, 0)
            print(f"{name:<20} {len(text) / 2**20:>8.2f} MiB {status:>6} {seconds:>7.2f}s {peak_kib / 1024:>9.1f} MiB  {said[:70]}")


if __name__ == "__main__":
    main()
