#!/usr/bin/env python3
# Lists the costly instructions that a benchmark really runs: string
# instructions (rep movs/stos), calls of memset/memcpy/memmove, locked
# instructions, divisions and indirect calls and jumps, each with how many
# times callgrind counted it, from the hottest down. Made for a Release
# benchmark without debug information:
#
#   valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file=cg.out \
#       build-bench/bench/bench_x --benchmark_filter=Row
#   scripts/hot-instructions.py cg.out build-bench/bench/bench_x [--min N]
#
# callgrind counts a string instruction once per repetition (a 260-byte
# copy by rep movsq counts 32), every other instruction once per run.
import argparse
import collections
import re
import subprocess

COSTLY = re.compile(r'^rep|\brep |call.*<(mem(set|cpy|move)|__mem)|\block\b|\bxchg\b|\bi?div[lqwb]?\s|'
                    r'^call\s+\*|^jmp\s+\*|mfence|cmpxchg')


def counts(path, binary):
    """Self cost of each instruction address of the binary's object."""
    names, cost = {}, collections.Counter()
    current, in_call, last = None, False, 0
    with open(path) as f:
        for line in f:
            line = line.rstrip('\n')
            m = re.match(r'c?ob=\((\d+)\)(?: (.*))?', line)
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                if line.startswith('ob='):
                    current = names.get(m.group(1))
                continue
            if line.startswith('calls='):
                in_call = True
                continue
            if not line or line[0] not in '0123456789+-*':
                continue
            parts = line.split()
            a = parts[0]
            if a.startswith('0x'):
                addr = int(a, 16)
            elif a[0] in '+-':
                addr = last + int(a)
            elif a == '*':
                addr = last
            else:
                addr = int(a)
            last = addr
            if in_call:   # the line after calls= is the call's inclusive cost
                in_call = False
                continue
            if current and current.endswith(binary) and len(parts) > 2:
                cost[addr] += int(parts[2])
    return cost


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('callgrind')
    parser.add_argument('binary')
    parser.add_argument('--min', type=int, default=10000)
    args = parser.parse_args()
    cost = counts(args.callgrind, args.binary.split('/')[-1])
    dis = subprocess.run(['objdump', '-d', '-C', '--no-show-raw-insn', args.binary], capture_output=True, text=True,
                         check=True).stdout
    rows, function = [], ''
    for line in dis.splitlines():
        m = re.match(r'^([0-9a-f]+) <(.*)>:$', line)
        if m:
            function = m.group(2)
            continue
        m = re.match(r'^\s+([0-9a-f]+):\s+(.*)$', line)
        if m and COSTLY.search(m.group(2)):
            n = cost.get(int(m.group(1), 16), 0)
            if n >= args.min:
                rows.append((n, m.group(1), m.group(2), function))
    for n, addr, instruction, fn in sorted(rows, reverse=True):
        print(f'{n:>12} {addr} {instruction[:60]:<60} {fn[:100]}')


if __name__ == '__main__':
    main()
