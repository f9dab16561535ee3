#!/usr/bin/env python3
"""Writes docs/commands.md, the list of every command of the public headers.

    tools/make_command_reference.py          rewrite docs/commands.md
    tools/make_command_reference.py --check  exit 1 when it is out of date

Reads include/vxl/*.h: every function declared at namespace scope in `vxl`
(not in nested namespaces, classes or structs; operators left out), with its
signature and the comment block right above it, which the declarations that
follow it without a blank line share (as the header groups them); a comment
behind a declaration follows its signature in parentheses. Lines
`// ---- Name ----` start a group; the first paragraph of a header's opening
comment introduces it; named constants (`inline constexpr int keyLeft = 203;`)
are listed after the commands of their header.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADERS = ROOT / "include" / "vxl"
OUTPUT = ROOT / "docs" / "commands.md"

SECTION = re.compile(r"^//\s*-{2,}\s*(.*?)\s*-{2,}\s*$")
CONSTANT = re.compile(r"^(?:inline\s+)?constexpr\s+[\w:<>]+\s+(\w+)\s*=\s*([^;]+);")
NAMESPACE_OPEN = re.compile(r"^namespace\s+([\w:]*)\s*\{")


def split_comment(line):
    """Code and trailing comment of one line (no string literals with // in headers)."""
    position = line.find("//")
    if position < 0:
        return line, ""
    return line[:position], line[position + 2:].strip()


def function_name(signature):
    """The declared function's name, or None when the statement declares no function."""
    head = signature.split("(", 1)[0].strip()
    if "(" not in signature or "operator" in head or "::" in head.split()[-1] if head else True:
        return None
    words = head.split()
    if not words or words[0] in ("using", "typedef", "static_assert", "friend", "struct", "class", "enum", "return",
                                 "concept", "requires"):
        return None
    name = words[-1].lstrip("*&")
    if name in ("requires", "concept", "decltype", "sizeof", "alignof", "noexcept"):
        return None
    return name if re.fullmatch(r"[A-Za-z_]\w*", name) and not name.isupper() else None


def clean_signature(text):
    text = re.sub(r"\s+", " ", text).strip()
    text = re.sub(r"^(extern|inline)\s+", "", text)
    text = text.replace("( ", "(").replace(" )", ")")
    return text


class Header:
    def __init__(self, path):
        self.name = path.name
        self.intro = ""
        self.groups = []  # [(title, [(signatures, comment)])]
        self.constants = []  # [(name, value, comment)]
        self._parse(path.read_text().splitlines())

    def _entries(self):
        if not self.groups:
            self.groups.append(("", []))
        return self.groups[-1][1]

    def _parse(self, lines):
        namespaces = []  # names of the open namespaces
        depth = 0  # braces open inside the innermost namespace (classes, bodies)
        comment = []  # the comment block being read or last read
        comment_ended_by_code = False
        statement = ""
        statement_comment = ""
        template = ""
        intro_lines = []
        intro_done = False
        in_macro = False
        last_entry = None

        for raw in lines:
            line = raw.strip()
            if in_macro:
                in_macro = line.endswith("\\")
                continue
            if line.startswith("#"):
                in_macro = line.endswith("\\")
                if intro_lines:
                    intro_done = True
                continue
            if not intro_done and not namespaces:
                if line.startswith("//"):
                    intro_lines.append(line[2:].strip())
                    continue
                if intro_lines:
                    intro_done = True
            if not line:
                comment = []
                last_entry = None
                continue
            code, trailing = split_comment(line)
            code = code.strip()
            if not code:
                text = trailing
                section = SECTION.match(line)
                if section and namespaces == ["vxl"] and depth == 0:
                    self.groups.append((section.group(1), []))
                    comment = []
                    last_entry = None
                    continue
                if comment_ended_by_code:
                    comment = []
                    comment_ended_by_code = False
                comment.append(text)
                last_entry = None
                continue
            comment_ended_by_code = True

            # Namespace braces.
            opened = NAMESPACE_OPEN.match(code)
            if opened and depth == 0 and not statement:
                namespaces.append(opened.group(1) or "(anonymous)")
                comment = []
                continue
            if code.startswith("}") and depth == 0 and not statement:
                if namespaces:
                    namespaces.pop()
                continue

            in_scope = namespaces == ["vxl"]
            if depth > 0:
                depth += code.count("{") - code.count("}")
                continue
            if not in_scope:
                depth += code.count("{") - code.count("}")  # bodies in other namespaces
                continue

            if re.fullmatch(r"[A-Z_][A-Z0-9_]*\(.*\)", code):  # a macro's use
                continue
            if code.startswith("template") and not statement and code.endswith(">"):
                template = code
                continue

            statement += " " + code
            if trailing:
                statement_comment = trailing
            if ";" not in code and "{" not in code:
                continue

            text = statement.strip()
            statement, template_text, template = "", template, ""
            behind, statement_comment = statement_comment, ""
            body = "{" in text
            if body:
                depth = text.count("{") - text.count("}")
                text = text.split("{", 1)[0]
            text = text.rstrip(";").strip()
            if body and re.match(r"^(struct|class|enum|union)\b", text):
                last_entry = None
                continue

            constant = CONSTANT.match(text + ";")
            if constant:
                self.constants.append((constant.group(1), constant.group(2).strip(), behind))
                continue
            # The initialiser list and qualifiers after the parameters stay out.
            text = re.sub(r"\)\s*:.*$", ")", text)
            name = function_name(text)
            if name is None:
                last_entry = None
                continue
            signature = clean_signature((template_text + " " if template_text else "") + text)
            if last_entry is None:
                last_entry = ([], " ".join(comment).strip())
                self._entries().append(last_entry)
            last_entry[0].append((signature, behind))

        paragraph = []
        for text in intro_lines:
            if not text:
                if paragraph:
                    break
                continue
            paragraph.append(text)
        self.intro = " ".join(paragraph)


def render():
    out = [
        "# Commands",
        "",
        "Every command of the public headers in `include/vxl/`, with its one-line",
        "description, grouped by header. Generated from the headers by",
        "`tools/make_command_reference.py`: do not edit by hand; run it after",
        "changing a header.",
        "",
    ]
    headers = [Header(path) for path in sorted(HEADERS.glob("*.h"))]
    out.append("Headers: " + ", ".join(f"[{h.name}](#{h.name.replace('.', '')})" for h in headers) + ".")
    out.append("")
    for header in headers:
        out.append(f"## {header.name}")
        out.append("")
        if header.intro:
            out.append(header.intro)
            out.append("")
        for title, entries in header.groups:
            if not entries:
                continue
            if title:
                out.append(f"### {title}")
                out.append("")
            for signatures, description in entries:
                code = ", ".join(f"`{s}`" + (f" ({note})" if note else "") for s, note in signatures)
                out.append(f"- {code}" + (f": {description}" if description else ""))
            out.append("")
        if header.constants:
            out.append("### Named values")
            out.append("")
            out.append(", ".join(f"`{name}` = {value}" for name, value, _ in header.constants) + ".")
            out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


def main():
    text = render()
    if sys.argv[1:] == ["--check"]:
        current = OUTPUT.read_text() if OUTPUT.exists() else ""
        if current != text:
            print(f"{OUTPUT.relative_to(ROOT)} is out of date with include/vxl/: run tools/make_command_reference.py",
                  file=sys.stderr)
            return 1
        return 0
    if sys.argv[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
