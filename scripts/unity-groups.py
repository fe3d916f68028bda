#!/usr/bin/env python3
"""Writes cmake/UnityGroups.cmake: the sources compiled together, a few to a
translation unit, so the framework's headers are parsed once per group.

Files in one group share one translation unit, so their file-local names
(anonymous namespaces, statics) must differ: a group never holds two files that
define the same name at namespace scope. A group never spans two folders, nor
files that reach the engine's header with files that do not, so a change to
it rebuilds only groups that would have been rebuilt anyway. A source not
listed here compiles on its own. Run this after adding, renaming or removing a
source file, or when the build stops on a "redefinition" between two sources.
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["tests", "padgen", "engine", "ui", "processor", "shore", "amalgama", "tools"]
GROUP_SIZE = 16
# Compiled alone: the two with their own instruction-set paths and compile
# options, the tests' replacement of the program's allocators, and the tests'
# X input, whose X macros (KeyPress, None) would reach the files after it.
ALONE = {"engine/GrainPlayback.cpp", "engine/fx/ReverbLines.cpp", "tests/allocation_counter.cpp",
         "tests/real_input.cpp"}
# Not compiled as sources of ours: the framework file the test program's
# hosting build includes in place of the framework's own.
NOT_OURS = {"tests/hosting/juce_linux_XEmbedComponent.cpp"}


def code_only(text):
    """The text without comments, string and character literals, and
    preprocessor lines."""
    text = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return re.sub(r"^\s*#[^\n]*(\\\n[^\n]*)*", "", text, flags=re.M)


NOT_NAMES = {"TEST", "TEST_F", "TEST_P", "INSTANTIATE_TEST_SUITE_P", "operator"}


def declared_name(statement):
    """The name a namespace-scope declaration introduces, or None for one that
    only defines a member of a class declared elsewhere. An alias (`using X =`,
    `namespace X =`) is named by its whole text: the same alias may be declared
    again in one translation unit, another alias of that name may not."""
    s = re.sub(r"\s+", " ", statement).strip()
    s = re.sub(r"^template ?<.*?> ?", "", s)
    if not s or s.startswith(("using namespace", "static_assert", "extern template")):
        return None
    alias = re.match(r"(?:using|namespace) (\w+) ?=", s)
    if alias:
        return alias.group(1) + " = " + s.split("=", 1)[1].strip()
    kind = re.match(r"(?:struct|class|union|enum(?: class)?) (\w+)", s)
    if kind:
        return kind.group(1)
    while re.search(r"<[^<>]*>", s):
        s = re.sub(r"<[^<>]*>", "", s)
    head = s.split("(")[0] if "(" in s else s.split("[")[0]
    head = head.split("=")[0]
    name = re.search(r"([~\w]+(?:::[~\w]+)*)\s*$", head)
    if not name or "::" in name.group(1) or name.group(1) in NOT_NAMES:
        return None
    return name.group(1)


def clash(names, others):
    """Whether two sets of namespace-scope names may not share a translation
    unit: a name declared in both, other than by the same alias."""
    bare = lambda declared: {name.split(" = ")[0] for name in declared}
    same_aliases = bare(name for name in names & others if " = " in name)
    return bool(bare(names) & bare(others) - same_aliases)


def namespace_scope_names(path):
    names, stack, statement = set(), [], ""
    for ch in code_only(path.read_text(errors="replace")):
        at_namespace_scope = all(kind == "namespace" for kind in stack)
        if ch == "{":
            opens_namespace = re.search(r"(^|\s)namespace(\s+[\w:]+)?\s*$|extern\s*\"\"\s*$", statement)
            if at_namespace_scope and not opens_namespace:
                names.add(declared_name(statement))
            stack.append("namespace" if opens_namespace else "block")
            statement = ""
        elif ch == "}":
            if stack:
                stack.pop()
            statement = ""
        elif ch == ";":
            if at_namespace_scope:
                names.add(declared_name(statement))
            statement = ""
        else:
            statement += ch
    names.discard(None)
    return names


# The engine's header, which changes often and which a quarter of the tree
# includes: a change to it should rebuild only groups of files that reach it.
HUBS = ["engine/BrisancaEngine.h"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def hubs_reached(path, seen_headers):
    """Which of HUBS `path` includes, directly or through the tree's own headers."""
    reached, stack, visited = set(), [path], set()
    while stack:
        current = stack.pop()
        if current in visited:
            continue
        visited.add(current)
        if current in seen_headers:
            included = seen_headers[current]
        else:
            included = [ROOT / name for name in INCLUDE.findall(current.read_text(errors="replace"))]
            included = [p for p in included if p.exists()]
            seen_headers[current] = included
        for header in included:
            relative = header.relative_to(ROOT).as_posix()
            if relative in HUBS:
                reached.add(relative)
            stack.append(header)
    return tuple(sorted(reached))


def views_beside_models():
    """The stems CMakeLists.txt moves from the model's folders into the UI."""
    listed = re.search(r"set\(VELL_VIEWS_BESIDE_MODELS(.*?)\)", (ROOT / "CMakeLists.txt").read_text(), re.S)
    return set(listed.group(1).split())


def groups():
    views = views_beside_models()
    includes = {}
    by_folder = collections.defaultdict(list)
    for top in FOLDERS:
        for path in sorted((ROOT / top).rglob("*.cpp")):
            relative = path.relative_to(ROOT).as_posix()
            if relative in ALONE or relative in NOT_OURS:
                continue
            folder = path.parent.relative_to(ROOT).as_posix()
            if relative.removesuffix(".cpp") in views:
                folder += "/views"
            by_folder[(folder, hubs_reached(path, includes))].append(path)
    result = []
    for (folder, hubs), paths in sorted(by_folder.items()):
        open_groups = []  # [files, names]
        for path in paths:
            names = namespace_scope_names(path)
            home = next((g for g in open_groups if len(g[0]) < GROUP_SIZE and not clash(g[1], names)), None)
            if home is None:
                home = [[], set()]
                open_groups.append(home)
            home[0].append(path.relative_to(ROOT).as_posix())
            home[1] |= names
        kind = "".join("-" + pathlib.Path(hub).stem.lower() for hub in hubs)
        for number, (files, _) in enumerate(open_groups, 1):
            if len(files) > 1:
                result.append((f"{folder.replace('/', '-')}{kind}-{number}", files))
    return result


def main():
    lines = [
        "# Written by scripts/unity-groups.py; run it again after adding, renaming or",
        "# removing a source file. Each entry: a group's name, then its files.",
        "set(VELL_UNITY_GROUPS",
    ]
    found = groups()
    for name, files in found:
        lines.append(f"  \"{name}\"")
        lines.extend(f"    {file}" for file in files)
    lines.append(")")
    out = ROOT / "cmake" / "UnityGroups.cmake"
    out.parent.mkdir(exist_ok=True)
    out.write_text("\n".join(lines) + "\n")
    print(f"{out.relative_to(ROOT)}: {len(found)} groups")


if __name__ == "__main__":
    sys.exit(main())
