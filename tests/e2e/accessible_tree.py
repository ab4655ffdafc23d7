#!/usr/bin/python3
"""Prints what screen readers see of a program, through AT-SPI (python3-pyatspi).

    accessible_tree.py dump APP      every object of the application APP, one JSON
                                     object a line: path, role, name, description,
                                     states, actions, value
                                     and its range
    accessible_tree.py do APP PATH ACTION
                                     runs the action named ACTION of the object at
                                     PATH (as printed by dump)

Exit status 0 on success, 1 when APP or the object is not on the accessibility bus,
2 when called wrongly."""

import json
import sys

import pyatspi
from gi.repository import Atspi, GLib

# A program that ended without leaving the registry would make every call on it wait
# for D-Bus's default 25 s; a live program answers within a second.
Atspi.set_timeout(1000, 5000)

MAX_DEPTH = 12


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name:
                return application
        except GLib.Error:
            # An application that ended without leaving the registry (a program a test
            # killed) no longer answers; the one asked for may come after it.
            continue
    return None


def describe(node, path):
    states = node.getState().getStates()
    entry = {
        "path": path,
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": sorted(pyatspi.stateToString(state) for state in states),
        "actions": [],
        "value": None,
        "minimum": None,
        "maximum": None,
    }
    try:
        action = node.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        value = node.queryValue()
        entry["value"] = value.currentValue
        entry["minimum"] = value.minimumValue
        entry["maximum"] = value.maximumValue
    except NotImplementedError:
        pass
    return entry


def walk(node, path, depth, out):
    out.append(describe(node, path))
    if depth >= MAX_DEPTH:
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, f"{path}/{index}" if path else str(index), depth + 1, out)


def resolve(application, path):
    node = application
    for part in filter(None, path.split("/")):
        node = node.getChildAtIndex(int(part))
        if node is None:
            return None
    return node


def main(argv):
    if len(argv) < 3 or argv[1] not in ("dump", "do"):
        print(__doc__, file=sys.stderr)
        return 2
    application = find_application(argv[2])
    if application is None:
        return 1
    if argv[1] == "dump":
        out = []
        walk(application, "", 0, out)
        for entry in out:
            print(json.dumps(entry, ensure_ascii=False))
        return 0
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    node = resolve(application, argv[3])
    if node is None:
        return 1
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == argv[4]:
            return 0 if action.doAction(index) else 1
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
