#!/usr/bin/env python3
"""Fails when a private name repeats among the files of one batched target.

A target compiled in unity batches puts several files into one translation unit, and their
anonymous namespaces then become one: two private helpers of the same name turn into overloads
of each other (or one hides the other), and a call can reach the wrong file's helper without a
word from the compiler. Batches move as files are added, so any two files of a target count.

Private here means declared at namespace scope inside an anonymous namespace, or in a
namespace nested in one (functions, types, aliases, variables, templates, a plain enum's
enumerators), or declared `static` at namespace scope.

    check_private_names.py --root <source dir> --sources <list>

The list (written by tests/CMakeLists.txt) holds a line "<target><TAB><file>" for each file a
batch may take. The reader below is a brace and namespace tracker, not a compiler: it knows
only as much C++ as the declarations at namespace scope need.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

# --- tokens ------------------------------------------------------------------------------

_PUNCT = ["...", "<=>", "::", "->", "<<", "&&", "||", "==", "!=", "<=", "+=", "-=", "*=", "/=",
          "%=", "&=", "|=", "^=", "++", "--", ".*"]
_STRING_PREFIXES = {"u8", "u", "U", "L"}
_RAW_PREFIXES = {"R", "u8R", "uR", "UR", "LR"}


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return f"{self.text}@{self.line}"


def tokenize(text):
    """Identifiers, numbers, literals and punctuation with their lines; comments and the
    preprocessor's lines are dropped, each literal stands as one token."""
    tokens = []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and i + 1 < n and text[i + 1] == "\n":
            i += 2
            line += 1
            continue
        if c == "#" and at_line_start:
            # A directive runs to the end of its line, continuations and comments included.
            while i < n and text[i] != "\n":
                if text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    end = n if end < 0 else end + 2
                    line += text.count("\n", i, end)
                    i = end
                    continue
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    line += 1
                    i += 2
                    continue
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    line += 1
                    i += 1
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            continue
        if c.isalpha() or c == "_":
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            word = text[i:j]
            if j < n and text[j] == '"' and word in _RAW_PREFIXES:
                open_paren = text.find("(", j + 1)
                delimiter = text[j + 1:open_paren]
                end = text.find(")" + delimiter + '"', open_paren + 1)
                end = n if end < 0 else end + len(delimiter) + 2
                tokens.append(Token("str", '""', line))
                line += text.count("\n", i, end)
                i = end
                continue
            if j < n and text[j] in "\"'" and word in _STRING_PREFIXES:
                i = j
                continue  # the literal itself is read next
            tokens.append(Token("id", word, line))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            # A number, digit separators and exponents included.
            j = i + 1
            while j < n:
                if text[j] in "eEpP" and j + 1 < n and text[j + 1] in "+-":
                    j += 2
                elif text[j].isalnum() or text[j] in "_.'":
                    j += 1
                else:
                    break
            tokens.append(Token("num", text[i:j], line))
            i = j
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    break  # unterminated: stop at the line's end
                j += 1
            tokens.append(Token("str" if c == '"' else "chr", c + c, line))
            i = j + 1
            continue
        for p in _PUNCT:
            if text.startswith(p, i):
                tokens.append(Token("punct", p, line))
                i += len(p)
                break
        else:
            tokens.append(Token("punct", c, line))
            i += 1
    return tokens


# --- declarations at namespace scope ------------------------------------------------------

_CLASS_KEYS = {"struct", "class", "union", "enum"}
# Words after a function's parameter list that may come right before its body.
_BEFORE_BODY = {"const", "volatile", "noexcept", "override", "final", "mutable", "try", "&", "&&"}
# Words a parenthesis follows that do not make a declarator.
_PAREN_WORDS = {"decltype", "alignas", "__attribute__", "__declspec", "noexcept", "sizeof", "alignof",
                "requires", "typeof", "__typeof__", "throw"}
_KEYWORDS = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
    "char32_t", "class", "concept", "const", "consteval", "constexpr", "constinit", "const_cast", "continue",
    "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else",
    "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
    "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while",
    "final", "override",
}
_MACRO = re.compile(r"^[A-Z][A-Z0-9_]*$")


def _matching(tokens, i, open_text, close_text):
    """The index of the token closing the group opened at i (or the last token)."""
    depth = 0
    for j in range(i, len(tokens)):
        t = tokens[j].text
        if t == open_text:
            depth += 1
        elif t == close_text:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


def _skip_angles(tokens, i):
    """The index after the template argument list opened at i ('<')."""
    depth, nested = 0, 0
    j = i
    while j < len(tokens):
        t = tokens[j].text
        if t in ("(", "[", "{"):
            nested += 1
        elif t in (")", "]", "}"):
            nested -= 1
            if nested < 0:
                return j
        elif nested == 0 and t == "<":
            depth += 1
        elif nested == 0 and t == ">":
            depth -= 1
            if depth == 0:
                return j + 1
        elif nested == 0 and t == ";":
            return j
        j += 1
    return j


def _strip_attributes(tokens):
    out, i = [], 0
    while i < len(tokens):
        t = tokens[i].text
        if t == "[" and i + 1 < len(tokens) and tokens[i + 1].text == "[":
            i = _matching(tokens, i, "[", "]") + 1
            continue
        if t in ("alignas", "__attribute__", "__declspec") and i + 1 < len(tokens) and tokens[i + 1].text == "(":
            i = _matching(tokens, i + 1, "(", ")") + 1
            continue
        out.append(tokens[i])
        i += 1
    return out


def _statement_end(tokens, start):
    """The index after the declaration that starts at start: its ';', or the end of the
    function body that closes it."""
    k = start
    while k < len(tokens) and tokens[k].text == "[" and k + 1 < len(tokens) and tokens[k + 1].text == "[":
        k = _matching(tokens, k, "[", "]") + 1
    # template <...> heads come first; a class key right after them makes a class statement.
    while k < len(tokens) and tokens[k].text == "template" and k + 1 < len(tokens) and tokens[k + 1].text == "<":
        k = _skip_angles(tokens, k + 1)
    while k < len(tokens) and tokens[k].text in ("typedef", "static", "inline", "constexpr", "const"):
        k += 1
    is_class = k < len(tokens) and tokens[k].text in _CLASS_KEYS
    seen_assign = seen_paren = seen_arrow = class_body_seen = False
    i = start
    while i < len(tokens):
        t = tokens[i].text
        if t == ";":
            return i + 1
        if t == "}":
            return i  # the enclosing namespace closes: the declaration had no ';' (a macro)
        if t == "(" or t == "[":
            i = _matching(tokens, i, t, ")" if t == "(" else "]") + 1
            seen_paren = seen_paren or t == "("
            continue
        if t == "=" and tokens[i - 1].text != "operator":
            seen_assign = True
        elif t == "->":
            seen_arrow = True
        elif t == "{":
            close = _matching(tokens, i, "{", "}")
            prev = tokens[i - 1].text if i > start else ""
            class_body = False
            if seen_assign:
                pass  # an initializer, lambdas included: runs to the ';'
            elif is_class and not class_body_seen:
                class_body = class_body_seen = True
            elif seen_paren and (prev == ")" or prev in _BEFORE_BODY or seen_arrow):
                return close + 1  # a function's body
            i = close + 1
            # Only a class's declarators may follow a brace group by name (struct {...} a;):
            # any other word starts the next declaration.
            if i < len(tokens) and tokens[i].kind == "id" and not class_body:
                return i
            continue
        i += 1
    return i


def _declarator_name(head):
    """The name a declaration's first declarator declares, its token and the index after it,
    or None for a qualified name (a member defined out of its class)."""
    i = 0
    while i < len(head):
        t = head[i]
        x = t.text
        if x == "operator":
            j = i + 1
            name = "operator"
            if j < len(head) and head[j].text == "(":
                name, j = "operator()", j + 2
            while j < len(head) and head[j].text != "(":
                name += head[j].text if head[j].kind == "punct" else " " + head[j].text
                j += 1
            qualified = i > 0 and head[i - 1].text == "::"
            return (None if qualified else (name, t, j))
        if x == "<" and i > 0 and head[i - 1].kind == "id":
            i = _skip_angles(head, i)
            continue
        if x in ("(", "["):
            prev = head[i - 1] if i > 0 else None
            if prev is not None and prev.text in _PAREN_WORDS:
                i = _matching(head, i, "(", ")") + 1
                continue
            if x == "(" and prev is not None and prev.text == ">":
                break  # name<args>(: a specialization's parameters
            if x == "(" and (prev is None or prev.kind != "id" or prev.text in _KEYWORDS):
                # A declarator in parentheses: void (*callback)(int).
                close = _matching(head, i, "(", ")")
                inner = [u for u in head[i + 1:close] if u.kind == "id" and u.text not in _KEYWORDS]
                if inner and i + 1 < len(head) and head[i + 1].text in ("*", "&", "&&", "^"):
                    return (inner[-1].text, inner[-1], close + 1)
                return None
            break
        if x in ("=", "{", ",", ";", ":"):
            break
        i += 1
    # The name is the identifier before the stop, behind any template arguments of its own.
    j = i - 1
    if j >= 0 and head[j].text == ">":
        depth = 0
        while j >= 0:
            if head[j].text == ">":
                depth += 1
            elif head[j].text == "<":
                depth -= 1
                if depth == 0:
                    j -= 1
                    break
            j -= 1
    if j < 0 or head[j].kind != "id" or head[j].text in _KEYWORDS:
        return None
    if j > 0 and head[j - 1].text == "::":
        return None
    return (head[j].text, head[j], i)


def _more_declarators(rest):
    """Names of the declarators after the first: `, b = 2, *c` (function parameters and
    template arguments do not get here)."""
    names, depth = [], 0
    i = 0
    while i < len(rest):
        x = rest[i].text
        if x in ("(", "[", "{"):
            depth += 1
        elif x in (")", "]", "}"):
            depth -= 1
        elif x == "," and depth == 0:
            j = i + 1
            while j < len(rest) and rest[j].text in ("*", "&", "&&", "const"):
                j += 1
            if j < len(rest) and rest[j].kind == "id" and rest[j].text not in _KEYWORDS:
                after = rest[j + 1].text if j + 1 < len(rest) else ";"
                if after in ("=", "{", "[", ",", ";", "("):
                    names.append(rest[j])
        i += 1
    return names


def _class_statement(toks, k):
    """Names a struct/class/union/enum statement declares, its key at k; None when the key
    only names a type in some other declaration."""
    key = toks[k].text
    i = k + 1
    scoped = False
    if key == "enum" and i < len(toks) and toks[i].text in ("class", "struct"):
        scoped = True
        i += 1
    name_tokens = []
    while i < len(toks) and (toks[i].kind == "id" and toks[i].text not in ("final",) or toks[i].text == "::"):
        name_tokens.append(toks[i])
        i += 1
    if i < len(toks) and toks[i].text == "<":
        i = _skip_angles(toks, i)  # a specialization
    while i < len(toks) and toks[i].text == "final":
        i += 1
    nxt = toks[i].text if i < len(toks) else ";"
    if nxt not in ("{", ":", ";"):
        return None  # struct Foo used as a type in another declaration
    names = []
    if any(t.text == "::" for t in name_tokens):
        return []  # a member class defined out of its class
    if name_tokens:
        names.append(name_tokens[-1])
    if nxt == ";":
        return names
    open_brace = i
    while open_brace < len(toks) and toks[open_brace].text != "{":
        if toks[open_brace].text == "<":
            open_brace = _skip_angles(toks, open_brace)
            continue
        open_brace += 1
    if open_brace >= len(toks):
        return names  # enum E : int; declared ahead
    close = _matching(toks, open_brace, "{", "}")
    if key == "enum" and not scoped:
        # A plain enum's enumerators are names of the enclosing namespace.
        part_start = True
        depth = 0
        for t in toks[open_brace + 1:close]:
            if t.text in ("(", "[", "{"):
                depth += 1
            elif t.text in (")", "]", "}"):
                depth -= 1
            elif t.text == "," and depth == 0:
                part_start = True
                continue
            if part_start and depth == 0 and t.kind == "id":
                names.append(t)
            part_start = False
    # Variables declared with the type: struct { ... } a, b;
    rest = [Token("punct", ",", 0)] + toks[close + 1:]
    names.extend(_more_declarators(rest))
    return names


def _declared(statement):
    """The name tokens a namespace-scope declaration declares, and whether it is static."""
    toks = _strip_attributes(statement)
    if toks and toks[-1].text == ";":
        toks = toks[:-1]
    if not toks:
        return [], False
    first = toks[0].text
    if first in ("static_assert", "friend", "asm", "extern", "export", "namespace"):
        return [], False
    if first == "using":
        if len(toks) > 2 and toks[1].kind == "id" and toks[2].text == "=":
            return [toks[1]], False
        return [], False  # using-declarations and using-directives declare nothing new
    i = 0
    while i < len(toks) and toks[i].text == "template":
        if i + 1 < len(toks) and toks[i + 1].text == "<":
            i = _skip_angles(toks, i + 1)
        else:
            return [], False  # an explicit instantiation
    toks = toks[i:]
    if not toks:
        return [], False
    if toks[0].text == "concept" and len(toks) > 1:
        return [toks[1]], False
    is_static = False
    k = 0
    while k < len(toks) and toks[k].text in ("static", "inline", "constexpr", "consteval", "constinit",
                                              "const", "volatile", "thread_local", "typedef"):
        is_static = is_static or toks[k].text == "static"
        k += 1
    if k < len(toks) and toks[k].text in _CLASS_KEYS:
        names = _class_statement(toks, k)
        if names is not None:
            return names, is_static
    if toks[0].text == "typedef":
        found = _declarator_name(toks[1:])
        # typedef A B; names its last identifier, typedef R (*F)(...) the one in parentheses.
        ids = [t for t in toks[1:] if t.kind == "id" and t.text not in _KEYWORDS]
        if found is None or found[2] >= len(toks) - 1:
            return ([ids[-1]] if ids else []), False
        return [found[1]], False
    found = _declarator_name(toks)
    if found is None:
        return [], is_static
    name, token, after = found
    head = toks[:after]
    is_static = is_static or any(t.text == "static" for t in head)
    if name.startswith("operator"):
        return [Token("id", name, token.line)], is_static
    names = [token]
    if after < len(toks) and toks[after].text != "(" or after >= len(toks):
        names.extend(_more_declarators(toks[after:]))
    return names, is_static


def private_names(text):
    """(qualified name, line) for each private name a file declares at namespace scope."""
    tokens = tokenize(text)
    found = []
    scopes = []  # ("ns", name) with None for an anonymous namespace, or ("extern", None)
    i, n = 0, len(tokens)
    while i < n:
        t = tokens[i].text
        if t == "}":
            if scopes:
                scopes.pop()
            i += 1
            continue
        if t == ";":
            i += 1
            continue
        # namespace a::b {   inline namespace v1 {   namespace {   namespace x = y;
        j = i + 1 if t == "inline" and i + 1 < n and tokens[i + 1].text == "namespace" else i
        if tokens[j].text == "namespace":
            k = j + 1
            names = []
            while k < n and tokens[k].text not in ("{", "=", ";"):
                if tokens[k].kind == "id" and tokens[k].text != "inline":
                    names.append(tokens[k].text)
                elif tokens[k].text == "[":
                    k = _matching(tokens, k, "[", "]")
                k += 1
            if k < n and tokens[k].text == "{":
                # namespace a::b { opens two scopes and one '}' closes both.
                scopes.append(("ns", "::".join(names) if names else None))
                i = k + 1
            else:
                i = k + 1  # an alias: refers to a namespace, adds none
            continue
        if t == "extern" and i + 1 < n and tokens[i + 1].kind == "str" and i + 2 < n and tokens[i + 2].text == "{":
            scopes.append(("extern", None))
            i += 3
            continue
        if tokens[i].kind == "id" and _MACRO.match(t) and i + 1 < n and tokens[i + 1].text == "(":
            # A macro's use at file scope (TEST_F(...) { ... }, Q_DECLARE_METATYPE(...)).
            i = _matching(tokens, i + 1, "(", ")") + 1
            if i < n and tokens[i].text == "{":
                i = _matching(tokens, i, "{", "}") + 1
            elif i < n and tokens[i].text == ";":
                i += 1
            continue
        end = _statement_end(tokens, i)
        if end <= i:
            end = i + 1
        names, is_static = _declared(tokens[i:end])
        in_anonymous = any(kind == "ns" and name is None for kind, name in scopes)
        if names and (in_anonymous or is_static):
            qualifier = [name for kind, name in scopes if kind == "ns" and name]
            for token in names:
                found.append(("::".join(qualifier + [token.text]), token.line))
        i = end
    return found


# --- the check ----------------------------------------------------------------------------

def _read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def repeats(targets, read=None):
    """For each target ({target: [file, ...]}), the private names declared in more than one of
    its files: [(target, name, [(file, line), ...])]."""
    read = read or _read
    out = []
    for target in sorted(targets):
        where = defaultdict(list)
        for path in sorted(set(targets[target])):
            for name, line in private_names(read(path)):
                where[name].append((path, line))
        for name in sorted(where):
            files = {path for path, _ in where[name]}
            if len(files) > 1:
                out.append((target, name, sorted(set(where[name]))))
    return out


def read_sources(path):
    targets = defaultdict(list)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                target, source = line.split("\t", 1)
                targets[target].append(source)
    return targets


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sources", required=True, help="lines of <target><TAB><file>")
    parser.add_argument("--root", default=".", help="file names are printed relative to it")
    args = parser.parse_args(argv)
    targets = read_sources(args.sources)
    if not targets:
        print(f"{args.sources}: no files listed", file=sys.stderr)
        return 2
    found = repeats(targets)
    for target, name, places in found:
        print(f"{target}: private name '{name}' is declared in {len({p for p, _ in places})} of its files:")
        for path, line in places:
            print(f"  {os.path.relpath(path, args.root)}:{line}")
    if found:
        print(f"{len(found)} private name(s) repeat within a batched target; give each its own name "
              "(the files of a batch share one anonymous namespace).")
        return 1
    files = sum(len(set(v)) for v in targets.values())
    print(f"No private name repeats ({len(targets)} targets, {files} files).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
