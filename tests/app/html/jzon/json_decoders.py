#!/usr/bin/env python3
"""Reads the JSON documents a test wrote with python3's json.loads and with node's
JSON.parse, as the page scripts of the web interface do, and checks that both accept every
document and decode it to the tree the test expected.

Usage: json_decoders.py DIR COUNT. DIR holds doc<i>.json and doc<i>.expect for i below
COUNT; an .expect file lists the tree in document order, one line per item:
"{" / "}" and "[" / "]" around a container, "k HEX" for an entry's name, "s HEX" for a
string, "n TEXT" for a number (compared by value), "b true" / "b false", "z" for null.
HEX is the hex of the text's bytes. The documents are read byte for byte (latin-1), so a
byte that JSON forbids raw is found whatever it is. Prints "ok COUNT" and exits 0 when
both decoders agree with every expectation; else prints each mismatch and exits 1.
"""
import json
import os
import subprocess
import sys

NODE_FLATTEN = r"""
const fs = require('fs');
const [dir, count] = process.argv.slice(1);
const hex = (s) => Buffer.from(s, 'latin1').toString('hex');
function flat(v, out) {
  if (v === null) out.push('z');
  else if (Array.isArray(v)) { out.push('['); for (const c of v) flat(c, out); out.push(']'); }
  else if (typeof v === 'object') {
    out.push('{');
    for (const [k, c] of Object.entries(v)) { out.push('k ' + hex(k)); flat(c, out); }
    out.push('}');
  }
  else if (typeof v === 'boolean') out.push('b ' + v);
  else if (typeof v === 'string') out.push('s ' + hex(v));
  else out.push('n ' + String(v));
}
for (let i = 0; i < Number(count); ++i) {
  const text = fs.readFileSync(`${dir}/doc${i}.json`).toString('latin1');
  let lines;
  try { lines = []; flat(JSON.parse(text), lines); }
  catch (e) { lines = ['error ' + e.message.replace(/\n/g, ' ')]; }
  process.stdout.write(`doc ${i}\n` + lines.map((l) => l + '\n').join(''));
}
"""


def hexof(text):
    return text.encode("latin-1").hex()


def flatten(value, out):
    if isinstance(value, tuple):
        out.append("{")
        for name, child in value[1]:
            out.append("k " + hexof(name))
            flatten(child, out)
        out.append("}")
    elif isinstance(value, list):
        out.append("[")
        for child in value:
            flatten(child, out)
        out.append("]")
    elif value is None:
        out.append("z")
    elif value is True or value is False:
        out.append("b " + ("true" if value else "false"))
    elif isinstance(value, str):
        out.append("s " + hexof(value))
    else:
        out.append("n " + repr(value))


def python_lines(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    try:
        # Entries as pairs in their order, duplicates and all.
        tree = json.loads(text, object_pairs_hook=lambda pairs: ("object", pairs))
    except ValueError as e:
        return ["error " + str(e)]
    lines = []
    flatten(tree, lines)
    return lines


def node_lines(directory, count):
    result = subprocess.run(["node", "-e", NODE_FLATTEN, directory, str(count)],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        print("node failed: " + result.stderr.strip())
        sys.exit(1)
    docs = {}
    current = None
    for line in result.stdout.splitlines():
        if line.startswith("doc "):
            current = int(line[4:])
            docs[current] = []
        else:
            docs[current].append(line)
    return docs


def same(expected, seen):
    if len(expected) != len(seen):
        return False
    for want, got in zip(expected, seen):
        if want.startswith("n ") and got.startswith("n "):
            if float(want[2:]) != float(got[2:]):
                return False
        elif want != got:
            return False
    return True


def main():
    directory, count = sys.argv[1], int(sys.argv[2])
    node = node_lines(directory, count)
    failures = 0
    for i in range(count):
        with open(os.path.join(directory, f"doc{i}.expect"), encoding="ascii") as f:
            expected = f.read().splitlines()
        for decoder, seen in (("python3", python_lines(os.path.join(directory, f"doc{i}.json"))),
                              ("node", node.get(i, ["missing"]))):
            if not same(expected, seen):
                failures += 1
                first = next((a for a, b in zip(expected, seen) if a != b), "")
                print(f"doc{i}.json: {decoder} decodes it otherwise: {seen[:3]} ... near {first[:60]}")
    if failures:
        sys.exit(1)
    print(f"ok {count}")


if __name__ == "__main__":
    main()
