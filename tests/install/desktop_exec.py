#!/usr/bin/env python3
"""Runs a desktop entry's Exec line as a desktop's menu does: the value's
string escapes, then its quoting (arguments split on spaces, double quotes
with \\" \\` \\$ \\\\ inside), field codes dropped, %% as %. The command
runs in the current folder with this environment; its exit status is ours.
    desktop_exec.py FILE.desktop"""
import os
import sys


def exec_value(path):
    in_entry = False
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("["):
            in_entry = line == "[Desktop Entry]"
        elif in_entry and line.startswith("Exec="):
            return line[len("Exec="):]
    sys.exit(f"{path}: no Exec in [Desktop Entry]")


def unescape_string(value):
    out, i = [], 0
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def split_exec(value):
    reserved = set(" \t\n\"'\\><~|&;$*?#()`")
    args, i = [], 0
    while i < len(value):
        if value[i] == " ":
            i += 1
            continue
        arg = []
        if value[i] == '"':
            i += 1
            while True:
                if i >= len(value):
                    sys.exit("Exec: a quote is not closed")
                c = value[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
                    arg.append(value[i + 1])
                    i += 2
                    continue
                if c in '`$\\':
                    sys.exit(f"Exec: {c!r} inside quotes must be escaped")
                arg.append(c)
                i += 1
            if i < len(value) and value[i] != " ":
                sys.exit("Exec: a quoted argument must stand alone")
        else:
            while i < len(value) and value[i] != " ":
                if value[i] in reserved:
                    sys.exit(f"Exec: {value[i]!r} outside quotes")
                arg.append(value[i])
                i += 1
        text = "".join(arg)
        if text in ("%f", "%F", "%u", "%U", "%i", "%c", "%k"):
            continue
        args.append(text.replace("%%", "%"))
    return args


args = split_exec(unescape_string(exec_value(sys.argv[1])))
os.execvp(args[0], args)
