#!/usr/bin/env python3
"""Runs every fuzz target of a fuzzer tree for a fixed time, several at once,
each pinned to a core of its own: targets are handed out one after another
to JOBS workers, so the whole run takes about targets x seconds / JOBS.

usage: run_fuzzers.py BUILD_DIR SECONDS JOBS

An input that runs longer than TIMEOUT seconds ends its target as a fault,
and so does a target whose leak checks libFuzzer turned off on the way
(a target that keeps memory across inputs): every input is checked for
leaks to the end.  The summary gives each target's inputs a second, the
edges it covered and how it ended.

A target's dictionary, when its build wrote one, is BUILD_DIR/fuzz/<name>.dict.
Each target grows its corpus in BUILD_DIR/corpus/<name> from the seeds in
fuzz/corpus/<name>, writes its output to BUILD_DIR/fuzz-logs/<name>.log and
what breaks it to BUILD_DIR/fuzz-artifacts/.  A line a target tells how it
ended and how many inputs a second it ran; the run fails when any target
did.  After its run a target's grown corpus is cut down to the inputs that
add coverage, so that the next run's first pass over it runs only what
counts."""
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading

TIMEOUT = 10  # seconds one input may take
LEAKS_OFF = "INFO: libFuzzer disabled leak detection after every mutation"


def reduce_corpus(binary, corpus, seconds, core, log):
    """Keeps in corpus only the inputs that add coverage; a merge that fails
    or runs out of time leaves it as it was.  The seeds are not touched."""
    if not os.listdir(corpus):
        return
    fresh = corpus + ".merging"
    shutil.rmtree(fresh, ignore_errors=True)
    os.makedirs(fresh)
    cmd = [binary, "-merge=1", fresh, corpus]
    # in a session of its own, so that a merge out of time goes with the
    # child it runs the inputs in
    proc = subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            start_new_session=True, preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    try:
        rc = proc.wait(timeout=max(120, seconds))
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        rc = -1
    if rc != 0 or not os.listdir(fresh):
        shutil.rmtree(fresh, ignore_errors=True)
        return
    old = corpus + ".old"
    shutil.rmtree(old, ignore_errors=True)
    os.rename(corpus, old)
    os.rename(fresh, corpus)
    shutil.rmtree(old, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build, seconds, jobs = sys.argv[1], int(sys.argv[2]), max(1, int(sys.argv[3]))
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bindir = os.path.join(build, "fuzz")
    targets = sorted(n for n in os.listdir(bindir)
                     if n.endswith("_fuzz") and os.access(os.path.join(bindir, n), os.X_OK))
    cores = sorted(os.sched_getaffinity(0))
    jobs = min(jobs, len(cores), len(targets)) or 1
    logs = os.path.join(build, "fuzz-logs")
    artifacts = os.path.join(build, "fuzz-artifacts")
    os.makedirs(logs, exist_ok=True)
    os.makedirs(artifacts, exist_ok=True)
    todo = queue.Queue()
    for t in targets:
        todo.put(t)
    failed = []
    rows = []
    lock = threading.Lock()
    print(f"{len(targets)} targets, {seconds} s each, {jobs} at a time on cores {cores[:jobs]}", flush=True)
    # a report names where it happened
    os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")

    def worker(core):
        while True:
            try:
                name = todo.get_nowait()
            except queue.Empty:
                return
            corpus = os.path.join(build, "corpus", name)
            os.makedirs(corpus, exist_ok=True)
            log = os.path.join(logs, name + ".log")
            cmd = [os.path.join(bindir, name), f"-max_total_time={seconds}", f"-timeout={TIMEOUT}",
                   f"-artifact_prefix={os.path.join(artifacts, name)}-", corpus,
                   os.path.join(source, "fuzz", "corpus", name)]
            words = os.path.join(bindir, name + ".dict")
            if os.path.exists(words):
                cmd.insert(1, f"-dict={words}")
            with open(log, "wb") as out:
                rc = subprocess.call(cmd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     preexec_fn=lambda: os.sched_setaffinity(0, {core}))
            with open(log, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            with open(log, "ab") as out:
                reduce_corpus(cmd[0], corpus, seconds, core, out)
            done = re.findall(r"^Done (\d+) runs in (\d+) second", text, re.M)
            execs = re.findall(r"exec/s: (\d+)", text)
            rate = (int(done[-1][0]) // max(1, int(done[-1][1]))) if done else (int(execs[-1]) if execs else 0)
            edges = re.findall(r" cov: (\d+)", text)
            edges = int(edges[-1]) if edges else 0
            if "libFuzzer: timeout" in text:
                result = f"FAILED (an input ran past {TIMEOUT} s)"
            elif rc != 0:
                result = f"FAILED (exit {rc})"
            elif LEAKS_OFF in text:
                result = "FAILED (leak checks turned off: memory kept across inputs)"
            else:
                result = "ok"
            with lock:
                rows.append((name, rate, edges, result))
                if result == "ok":
                    print(f"== {name}: ok, {rate} inputs/s, {edges} edges", flush=True)
                else:
                    failed.append(name)
                    print(f"== {name}: {result}, {rate} inputs/s, {edges} edges, see {log}", flush=True)
                    for line in text.splitlines():
                        if re.match(r"^(==\d+==ERROR|SUMMARY|.*runtime error|artifact_prefix|Test unit written|INFO: libFuzzer disabled)", line):
                            print("   " + line, flush=True)

    threads = [threading.Thread(target=worker, args=(c,)) for c in cores[:jobs]]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(f"\n| target | inputs/s | edges | result ({seconds} s each) |\n|---|---:|---:|---|")
    for name, rate, edges, result in sorted(rows):
        print(f"| {name} | {rate} | {edges} | {result} |")
    if failed:
        print("failed: " + " ".join(failed))
        sys.exit(1)


if __name__ == "__main__":
    main()
