#!/usr/bin/env python3
"""Finds co_await operands that g++ 12 compiles wrongly, in the C++ sources of src/, tests/, bench/.

Two shapes are refused (docs/architecture.md, "Coroutine pitfalls met on g++ 12 / QCoro 0.8"):

  try   Inside a `try` block of a coroutine, a co_await whose operand makes a call of any kind: a
        function or member call, a constructor, an operator call (a subscript), a lambda. A
        by-value parameter of the callee is an object materialised in the caller's operand, even
        when the argument is a plain name (`co_await store.save(id)`, `co_await f(std::move(x))`):
        a temporary of the operand, and such temporaries were seen destroyed twice (a QString or
        shared_ptr losing one reference too many). The checker cannot see the callee's parameter
        types, so it refuses the call itself. The mend: name the task first,
            auto t = f(x); co_await std::move(t);
        and for a member coroutine on a temporary object, the object first as well
            auto &&state = State(s); auto t = state.run(id); co_await std::move(t);
  brace Anywhere in a coroutine, a braced temporary with a non-trivial member in a co_await
        operand (`co_await Awaiter{shared}`, `co_await f(Type{...})`, `co_await f({...})`).

What an operand may be inside `try` (it awaits a named task or awaitable):
  - a name, `this`, a qualified name, a member access chain without calls (`a.b->c`), with `*` or
    `&` in front (`co_await *p`: the awaited object lives outside the operand), in parentheses;
  - `std::move(x)` / `std::forward<T>(x)` of such an lvalue: a cast to an xvalue, nothing made;
  - a braced awaiter of a trivial type (below) whose elements are such lvalues, `std::move` of
    them, or literals of trivial type (a number, `true`, `false`, `nullptr`, a character):
    `co_await Turn {turns}` makes nothing with a destructor to run twice.
  Anything else is refused: `co_await f()`, `co_await obj.f(name)`, `co_await tasks[i]`,
  `co_await Type(x)`, a lambda.

Trivial types: the fundamental ones, pointers and references, std::chrono durations,
std::coroutine_handle, the enums of the scanned tree, its aliases of trivial types, and its structs
and classes whose members and bases are all trivial and that declare no destructor. Types are
looked up by their last name, in the same file first, else in every file (all definitions of
that name must be trivial). A type it cannot see is not trivial, nor is a braced list whose type
is not written (`f({...})`): write the type (`RequestFlags {}`) or name the value.

The scan strips comments, string and character literals and preprocessor lines, matches brackets,
tells function and lambda bodies from other blocks (a `try` of an enclosing function does not cover
a lambda defined in it), and reads each co_await operand as a postfix expression.

Usage: check-coroutines.py [--self-test] [paths...]   (exit 1 on a finding or a failed self-test)
--self-test reads tests/tools/coroutine_rule: each line of a bad_*.cpp marked `// refused: <rule>`
must be found with that rule and nothing else; good_*.cpp must give nothing. The tree's scan
leaves that folder out.
"""

from __future__ import annotations

import os
import re
import sys
from dataclasses import dataclass, field

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SCANNED = ("src", "tests", "bench")
# Fixtures of this checker's own test: their bad cases are meant to be found.
FIXTURES = os.path.join("tests", "tools", "coroutine_rule")
EXTENSIONS = (".cpp", ".h", ".hpp", ".cc", ".cxx")

CONTROL = {"if", "constexpr", "consteval", "for", "while", "switch", "catch", "foreach", "Q_FOREACH", "forever", "return",
           "co_return", "co_await", "co_yield", "sizeof", "alignof", "decltype", "noexcept",
           "static_assert", "requires", "throw", "new", "delete", "typeid", "alignas"}
QUALIFIERS = {"const", "volatile", "noexcept", "override", "final", "mutable", "constexpr",
              "consteval", "&", "&&"}
FUNDAMENTAL = {"bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "short", "int", "long",
               "signed", "unsigned", "float", "double", "void", "size_t", "ptrdiff_t", "intptr_t",
               "uintptr_t", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t",
               "uint32_t", "uint64_t", "qint8", "qint16", "qint32", "qint64", "quint8", "quint16",
               "quint32", "quint64", "qsizetype", "qreal", "quintptr", "qintptr", "uchar", "ushort",
               "uint", "ulong", "nullptr_t", "byte", "auto"}
TRIVIAL_TEMPLATES = {"coroutine_handle", "duration", "time_point"}
CHRONO = {"nanoseconds", "microseconds", "milliseconds", "seconds", "minutes", "hours", "days"}
LITERAL_WORDS = {"true", "false", "nullptr"}


@dataclass
class Tok:
    kind: str  # id, num, str, chr, p
    text: str
    start: int
    end: int
    line: int


TOKEN_RE = re.compile(r"""
    (?P<nl>\n)
  | (?P<ws>(?:[ \t\r\f\v]|\\\n)+)
  | (?P<lc>//[^\n]*)
  | (?P<bc>/\*.*?(?:\*/|\Z))
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?(?:\)(?P=delim)"|\Z))
  | (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"?)
  | (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'?)
  | (?P<num>\.?\d(?:[eEpP][+-]|[\w.']|)*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<pp>\#(?:[^\n\\]|\\.|\\\n)*)
  | (?P<p>::|->\*|->|\.\.\.|<<=|>>=|&&|\|\||==|!=|<=|>=|\+\+|--|\+=|-=|\*=|/=|%=|&=|\|=|\^=|<<|\.\*|.)
""", re.X | re.S)


# How a token moves the depth of template arguments (">>" closes two).
ANGLE_STEP = {"<": 1, ">": -1, ">>": -2}

def tokenize(text: str) -> list[Tok]:
    """C++ tokens without comments and preprocessor lines; string and character literals keep
    only their quotes."""
    toks: list[Tok] = []
    line = 1
    at_line_start = True
    for m in TOKEN_RE.finditer(text):
        kind = m.lastgroup
        if kind == "nl":
            line += 1
            at_line_start = True
            continue
        if kind in ("ws", "lc", "bc"):
            line += m.group(0).count("\n")
            continue
        if kind == "pp" and at_line_start:
            line += m.group(0).count("\n")
            continue
        at_line_start = False
        if kind == "pp":
            toks.append(Tok("p", "#", m.start(), m.start() + 1, line))
            continue
        if kind in ("raw", "str"):
            toks.append(Tok("str", '""', m.start(), m.end(), line))
            line += m.group(0).count("\n")
            continue
        if kind == "chr":
            toks.append(Tok("chr", "''", m.start(), m.end(), line))
            continue
        if kind == "delim":
            continue
        toks.append(Tok(kind, m.group(0), m.start(), m.end(), line))
    return toks


def match_brackets(toks: list[Tok]) -> dict[int, int]:
    pairs: dict[int, int] = {}
    stack: list[int] = []
    closing = {")": "(", "]": "[", "}": "{"}
    for i, t in enumerate(toks):
        if t.kind != "p":
            continue
        if t.text in "([{":
            stack.append(i)
        elif t.text in closing:
            # Tolerate unbalanced text (a macro's half): drop to the matching opener.
            while stack and toks[stack[-1]].text != closing[t.text]:
                stack.pop()
            if stack:
                j = stack.pop()
                pairs[i] = j
                pairs[j] = i
    return pairs


def is_p(toks, i, text):
    return 0 <= i < len(toks) and toks[i].kind == "p" and toks[i].text == text


def skip_template_args(toks, i):
    """toks[i] is `<`; the index after its matching `>`, or None if it is no template list."""
    depth = 0
    j = i
    while j < len(toks):
        t = toks[j]
        if t.kind == "p":
            if t.text == "<":
                depth += 1
            elif t.text == ">":
                depth -= 1
                if depth == 0:
                    return j + 1
            elif t.text == ">>":
                depth -= 2
                if depth <= 0:
                    return j + 1
            elif t.text in (";", "{", "}", "&&", "||", ")", "]"):
                return None
            elif t.text in ("(", "["):
                j = Ctx.pairs_of(toks).get(j, j)
        j += 1
    return None


class Ctx:
    """Bracket pairs of the token list being read (one file at a time)."""
    _pairs: dict[int, int] = {}
    _toks: list[Tok] | None = None

    @classmethod
    def set(cls, toks, pairs):
        cls._toks, cls._pairs = toks, pairs

    @classmethod
    def pairs_of(cls, toks):
        return cls._pairs if toks is cls._toks else match_brackets(toks)


def after_qualifiers(toks, pairs, j):
    """From just after a parameter list's `)`: the index of the body's `{` (or of `try` before
    it) when what follows is a function's qualifiers, trailing return type or member initialisers."""
    n = len(toks)
    while j < n:
        t = toks[j]
        if t.kind == "id" and t.text in QUALIFIERS:
            j += 1
            if t.text == "noexcept" and is_p(toks, j, "("):
                j = pairs.get(j, j) + 1
            continue
        if t.kind == "p" and t.text in ("&", "&&"):
            j += 1
            continue
        if is_p(toks, j, "[") and is_p(toks, j + 1, "["):  # [[attribute]]
            j = pairs.get(j, j) + 1
            continue
        break
    if is_p(toks, j, "->"):
        j += 1
        while j < n:
            t = toks[j]
            if t.kind == "id" or (t.kind == "p" and t.text in ("::", "*", "&", "&&", ",")):
                j += 1
            elif is_p(toks, j, "<"):
                k = skip_template_args(toks, j)
                if k is None:
                    return None
                j = k
            elif is_p(toks, j, "(") and j > 0 and toks[j - 1].text == "decltype":
                j = pairs.get(j, j) + 1
            else:
                break
    elif is_p(toks, j, ":"):
        # Member initialisers: name(...) or name{...}, comma separated.
        j += 1
        while j < n:
            while j < n and (toks[j].kind == "id" or is_p(toks, j, "::")):
                j += 1
            if is_p(toks, j, "<"):
                k = skip_template_args(toks, j)
                if k is None:
                    return None
                j = k
            if not (is_p(toks, j, "(") or is_p(toks, j, "{")) or j not in pairs:
                return None
            j = pairs[j] + 1
            if is_p(toks, j, "..."):
                j += 1
            if is_p(toks, j, ","):
                j += 1
                continue
            break
    if j < n and toks[j].kind == "id" and toks[j].text == "try" and is_p(toks, j + 1, "{"):
        return j
    if is_p(toks, j, "{"):
        return j
    return None


def classify_blocks(toks, pairs):
    """Each `{` index that opens a function or lambda body, and each that opens a try block."""
    bodies: set[int] = set()
    tries: set[int] = set()
    for i, t in enumerate(toks):
        if t.kind == "p" and t.text == "{" and i > 0 and toks[i - 1].kind == "id" and toks[i - 1].text == "try":
            tries.add(i)
        if t.kind == "p" and t.text == "[" and not is_p(toks, i + 1, "[") and i in pairs:
            # A lambda without parameters: `[captures] {` or `[captures] mutable {`.
            prev = toks[i - 1] if i > 0 else None
            if prev is None or prev.kind == "p" and prev.text not in (")", "]", ">"):
                j = pairs[i] + 1
                if is_p(toks, j, "<"):
                    k = skip_template_args(toks, j)
                    j = k if k is not None else j
                if not is_p(toks, j, "("):
                    k = after_qualifiers(toks, pairs, j)
                    if k is not None and is_p(toks, k, "{"):
                        bodies.add(k)
        if t.kind != "p" or t.text != ")" or i not in pairs:
            continue
        open_i = pairs[i]
        before = toks[open_i - 1] if open_i > 0 else None
        if before is None:
            continue
        if before.kind == "id":
            if before.text in CONTROL:
                continue
        elif before.kind == "p":
            if before.text not in ("]", ">", ")"):
                continue
            if before.text == ")" and not (open_i - 1 in pairs and pairs[open_i - 1] > 0
                                           and toks[pairs[open_i - 1] - 1].text == "operator"):
                continue
        else:
            continue
        k = after_qualifiers(toks, pairs, i + 1)
        if k is None:
            continue
        if toks[k].kind == "id":  # function-try-block
            tries.add(k + 1)
            bodies.add(k + 1)
        else:
            bodies.add(k)
    return bodies, tries


# ---- types --------------------------------------------------------------------------------

class TypeIndex:
    """Structs, classes and enums defined in the scanned tree, by plain name."""

    def __init__(self):
        self.enums: set[str] = set()
        # name -> (tokens, pairs, body brace, name index) of each definition
        self.records: dict[str, list[tuple]] = {}
        # name -> (tokens, first and last index of the aliased type) of each `using name = type;`
        self.aliases: dict[str, list[tuple]] = {}
        self._trivial: dict[tuple, bool] = {}
        # name -> sources not read yet that may define it
        self._pending: dict[str, list[list]] = {}

    def add_pending(self, source):
        entry = [source]  # emptied once read
        for name in set(DEFINES_RE.findall(source)):
            self._pending.setdefault(name, []).append(entry)

    def _read_pending(self, name):
        for entry in self._pending.pop(name, []):
            if entry:
                toks = tokenize(entry.pop())
                self.add_file(toks, match_brackets(toks))

    def add_file(self, toks, pairs):
        for i, t in enumerate(toks):
            if t.kind != "id":
                continue
            if t.text == "using" and i + 2 < len(toks) and toks[i + 1].kind == "id" and is_p(toks, i + 2, "="):
                k = i + 3
                while k < len(toks) and not is_p(toks, k, ";"):
                    k = pairs.get(k, k) + 1 if toks[k].text in ("(", "[", "{") else k + 1
                self.aliases.setdefault(toks[i + 1].text, []).append((toks, i + 3, k))
            elif t.text == "enum":
                j = i + 1
                if j < len(toks) and toks[j].text in ("class", "struct"):
                    j += 1
                if j < len(toks) and toks[j].kind == "id":
                    self.enums.add(toks[j].text)
            elif t.text in ("struct", "class", "union") and not (i > 0 and toks[i - 1].text == "enum"):
                j = i + 1
                while is_p(toks, j, "[") and is_p(toks, j + 1, "["):
                    j = pairs.get(j, j) + 1
                while j < len(toks) and toks[j].kind == "id" and toks[j].text.isupper() and toks[j].text.endswith("EXPORT"):
                    j += 1
                if not (j < len(toks) and toks[j].kind == "id"):
                    continue
                name = toks[j].text
                k = j + 1
                if k < len(toks) and toks[k].kind == "p" and toks[k].text in (",", ">", "=", "..."):
                    continue  # a template parameter
                while k < len(toks) and not (toks[k].kind == "p" and toks[k].text in ("{", ";", "(", ")", "=")):
                    k += 1
                if is_p(toks, k, "{") and k in pairs:
                    self.records.setdefault(name, []).append((toks, pairs, k, j))

    def trivial(self, name: str, where=None) -> bool:
        """Whether the type `name` has only trivial members. A definition in the file `where` (its
        tokens) hides those of other files; among several, all must be trivial."""
        if name in FUNDAMENTAL or name in CHRONO or name in TRIVIAL_TEMPLATES:
            return True
        self._read_pending(name)
        if name in self.enums:
            return True
        records = self.records.get(name, [])
        aliases = self.aliases.get(name, [])
        local = [r for r in records if r[0] is where] + [a for a in aliases if a[0] is where]
        if local:
            records = [r for r in records if r[0] is where]
            aliases = [a for a in aliases if a[0] is where]
        if not records and not aliases:
            return False
        key = (name, id(where) if local else None)
        if key in self._trivial:
            return self._trivial[key]
        self._trivial[key] = False  # a recursive type is not trivial
        result = all(self._record_trivial(name, *r) for r in records) and all(
            self._alias_trivial(*a) for a in aliases)
        self._trivial[key] = result
        return result

    def _alias_trivial(self, toks, start, end):
        if any(toks[x].text in ("*", "&", "&&") for x in range(start, end)) and not any(
                toks[x].text == "<" for x in range(start, end)):
            return True
        return self.trivial(type_name(toks[start:end]), toks)

    def _record_trivial(self, name, toks, pairs, open_i, name_i):
        # Bases
        j = name_i + 1
        if j < open_i and toks[j].text == "final":
            j += 1
        if is_p(toks, j, ":"):
            bases = split_top(toks, pairs, j + 1, open_i, ",")
            for b in bases:
                words = [toks[x].text for x in range(*b) if toks[x].kind == "id"
                         and toks[x].text not in ("public", "private", "protected", "virtual")]
                if not words or not self.trivial(base_name(toks, b[0], b[1]), toks):
                    return False
        close = pairs[open_i]
        k = open_i + 1
        start = k
        while k < close:
            t = toks[k]
            if t.kind == "p" and t.text in ("(", "["):
                k = pairs.get(k, k) + 1
                continue
            if t.kind == "p" and t.text == "{":
                end = pairs.get(k, k)
                if is_function_head(toks, pairs, start, k) or is_nested_type(toks, start, k):
                    if not self._member_trivial(name, toks, pairs, start, k):
                        return False
                    k = end + 1
                    if is_p(toks, k, ";"):
                        k += 1
                    start = k
                    continue
                k = end + 1
                continue
            if t.kind == "p" and t.text == ";":
                if not self._member_trivial(name, toks, pairs, start, k):
                    return False
                start = k + 1
            elif t.kind == "p" and t.text == ":" and k - start == 1 and toks[start].text in ("public", "private", "protected"):
                start = k + 1
            elif t.kind == "id" and t.text in ("public", "private", "protected") and is_p(toks, k + 1, ":"):
                start = k + 2
                k += 2
                continue
            k += 1
        return True

    def _member_trivial(self, name, toks, pairs, start, end):
        if start >= end:
            return True
        words = [toks[x].text for x in range(start, end)]
        if "~" in words:
            return False  # a declared destructor
        first = words[0]
        if first in ("using", "typedef", "friend", "static", "template", "enum", "struct", "class",
                     "union", "static_assert", "Q_OBJECT", "Q_GADGET", "Q_PROPERTY", "virtual",
                     "explicit", "operator", "constexpr", "inline"):
            return True
        if is_function_head(toks, pairs, start, end):
            return True
        # A data member: its type is what comes before the declarator's name.
        cut = end
        for x in range(start, end):
            if toks[x].kind == "p" and toks[x].text in ("=", "{", "[", ":"):
                cut = x
                break
        decl = [toks[x] for x in range(start, cut)]
        if len(decl) < 2:
            return True
        type_toks = decl[:-1]
        depth = 0
        for t in type_toks:
            step = ANGLE_STEP.get(t.text, 0)
            depth += step
            if not step and depth == 0 and t.text in ("*", "&", "&&"):
                return True
        return self.trivial(type_name(type_toks), toks)


def split_top(toks, pairs, start, end, sep):
    parts = []
    k = start
    part = start
    depth = 0
    while k < end:
        t = toks[k]
        if t.kind == "p" and t.text in ("(", "[", "{") and k in pairs:
            k = pairs[k] + 1
            continue
        if t.kind == "p" and t.text == "<":
            depth += 1
        elif t.kind == "p" and t.text == ">" and depth > 0:
            depth -= 1
        elif t.kind == "p" and t.text == ">>" and depth > 0:
            depth = max(0, depth - 2)
        elif depth == 0 and t.kind == "p" and t.text == sep:
            parts.append((part, k))
            part = k + 1
        k += 1
    if part < end:
        parts.append((part, end))
    return parts


def type_name(type_toks) -> str:
    """The plain name a declaration's type names: `const std::chrono::milliseconds` gives
    milliseconds, `QPointer<QObject>` gives QPointer, `unsigned long` gives long."""
    depth = 0
    last = ""
    for t in type_toks:
        step = ANGLE_STEP.get(t.text, 0)
        depth += step
        if not step and depth == 0 and t.kind == "id" and t.text not in ("const", "volatile", "mutable", "typename", "struct", "class", "enum", "inline", "constexpr", "static"):
            last = t.text
    return last


def base_name(toks, start, end):
    return type_name([toks[x] for x in range(start, end)])


def is_function_head(toks, pairs, start, end):
    """A member declaration with a parameter list at the top (not inside template arguments)."""
    depth = 0
    for x in range(start, end):
        t = toks[x]
        depth += ANGLE_STEP.get(t.text, 0)
        if t.text == "=" and depth <= 0:
            return False
        if t.text == "(" and depth <= 0:
            return True
    return False


def is_nested_type(toks, start, end):
    return any(toks[x].kind == "id" and toks[x].text in ("struct", "class", "union", "enum") for x in range(start, min(end, start + 3)))


# ---- operands -----------------------------------------------------------------------------

@dataclass
class Finding:
    path: str
    line: int
    rule: str
    text: str
    why: str


@dataclass
class Operand:
    start: int
    end: int  # exclusive
    calls: list = field(default_factory=list)  # (open paren index, temporary object before it)
    braces: list = field(default_factory=list)  # (open brace index, type name or None)
    lambdas: set = field(default_factory=set)  # lambda body brace indices


def read_name(toks, pairs, j):
    """A (qualified, templated) name from j; the index after it."""
    n = len(toks)
    if is_p(toks, j, "::"):
        j += 1
    while j < n and toks[j].kind == "id":
        j += 1
        if is_p(toks, j, "<"):
            k = skip_template_args(toks, j)
            if k is not None and not (k < n and toks[k].kind in ("id", "num")):
                j = k
        if is_p(toks, j, "::") and j + 1 < n and toks[j + 1].kind == "id":
            j += 1
            continue
        break
    return j


def lambda_end(toks, pairs, j):
    """toks[j] is `[` opening a lambda: (body brace index, index after the lambda) or None."""
    if j not in pairs:
        return None
    k = pairs[j] + 1
    if is_p(toks, k, "<"):
        t = skip_template_args(toks, k)
        if t is None:
            return None
        k = t
    if is_p(toks, k, "("):
        k = pairs.get(k, k) + 1
    body = after_qualifiers(toks, pairs, k)
    if body is None or not is_p(toks, body, "{"):
        return None
    return body, pairs[body] + 1


def read_postfix(toks, pairs, j, op: Operand, limit):
    """Reads one postfix expression from j (stopping at limit); records its calls and braced
    initialisers in op; returns the index after it."""
    n = min(len(toks), limit)
    while j < n and toks[j].kind == "p" and toks[j].text in ("*", "&", "!", "-", "~", "+", "++", "--"):
        j += 1
    if j >= n:
        return j
    t = toks[j]
    temporary = False
    if is_p(toks, j, "("):
        scan_expression(toks, pairs, j + 1, pairs.get(j, j), op)
        j = pairs.get(j, j) + 1
        temporary = True
    elif is_p(toks, j, "["):
        lam = lambda_end(toks, pairs, j)
        if lam is None:
            return j + 1
        op.lambdas.add(lam[0])
        j = lam[1]
        temporary = True
    elif t.kind in ("num", "str", "chr"):
        j += 1
        while j < n and toks[j].kind == "str":
            j += 1
    elif t.kind == "id" or is_p(toks, j, "::"):
        j = read_name(toks, pairs, j)
    elif is_p(toks, j, "{"):
        op.braces.append((j, None))
        scan_expression(toks, pairs, j + 1, pairs.get(j, j), op)
        return pairs.get(j, j) + 1
    else:
        return j + 1
    while j < n:
        if is_p(toks, j, "(") and j in pairs:
            op.calls.append((j, temporary))
            scan_expression(toks, pairs, j + 1, pairs[j], op)
            j = pairs[j] + 1
            temporary = True
        elif is_p(toks, j, "{") and j in pairs and (toks[j - 1].kind == "id" or is_p(toks, j - 1, ">")):
            op.braces.append((j, base_name(toks, name_start(toks, j), j)))
            scan_expression(toks, pairs, j + 1, pairs[j], op)
            j = pairs[j] + 1
            temporary = True
        elif is_p(toks, j, "[") and j in pairs:
            # A subscript is a call of operator[] on a class.
            op.calls.append((j, temporary))
            scan_expression(toks, pairs, j + 1, pairs[j], op)
            j = pairs[j] + 1
            temporary = True
        elif (is_p(toks, j, ".") or is_p(toks, j, "->")) and j + 1 < n and toks[j + 1].kind == "id":
            j = read_name(toks, pairs, j + 1)
            if is_p(toks, j, "(") and temporary:
                op.calls.append((j, True))
                scan_expression(toks, pairs, j + 1, pairs.get(j, j), op)
                j = pairs.get(j, j) + 1
                continue
        elif is_p(toks, j, "++") or is_p(toks, j, "--"):
            j += 1
        else:
            break
    return j


def name_start(toks, j):
    """The first token of the (qualified, templated) name ending just before index j."""
    k = j - 1
    while k >= 0:
        t = toks[k]
        if t.kind == "id":
            if k > 0 and is_p(toks, k - 1, "::"):
                k -= 2
                continue
            return k
        if t.text == ">":
            depth = 0
            while k >= 0:
                if toks[k].text == ">":
                    depth += 1
                elif toks[k].text == "<":
                    depth -= 1
                    if depth == 0:
                        break
                k -= 1
            k -= 1
            continue
        return k + 1
    return 0


def scan_expression(toks, pairs, start, end, op: Operand):
    """Records the calls, braced initialisers and lambdas of an expression (an argument list)."""
    j = start
    while j < end:
        k = read_postfix(toks, pairs, j, op, end)
        j = k if k > j else j + 1


def read_operand(toks, pairs, k) -> Operand:
    """The operand of the co_await at index k."""
    op = Operand(k + 1, k + 1)
    op.end = read_postfix(toks, pairs, k + 1, op, len(toks))
    return op


def plain_lvalue(toks, pairs, start, end) -> bool:
    j = start
    while j < end and toks[j].kind == "p" and toks[j].text in ("*", "&"):
        j += 1
    if j >= end:
        return False
    if is_p(toks, j, "(") and pairs.get(j) == end - 1:
        return plain_lvalue(toks, pairs, j + 1, end - 1)
    if toks[j].kind != "id" and not is_p(toks, j, "::"):
        return False
    while j < end:
        if toks[j].kind == "id" or is_p(toks, j, "::"):
            if toks[j].kind == "id" and toks[j].text in CONTROL:
                return False
            j += 1
        elif (is_p(toks, j, ".") or is_p(toks, j, "->")) and j + 1 < end and toks[j + 1].kind == "id":
            j += 1
        elif is_p(toks, j, "<") and j > start:
            k = skip_template_args(toks, j)
            if k is None or k > end:
                return False
            j = k
        else:
            return False
    return True


def element_problem(toks, pairs, start, end) -> str | None:
    """None when toks[start:end] is a name, a member access chain, a trivial literal or
    std::move / std::forward of a name: nothing is called to make it."""
    if start >= end:
        return None
    words = [t.text for t in toks[start:end]]
    if end - start == 1 and (toks[start].kind in ("num", "chr") or words[0] in LITERAL_WORDS):
        return None
    if end - start == 2 and words[0] == "-" and toks[start + 1].kind == "num":
        return None
    if plain_lvalue(toks, pairs, start, end):
        return None
    j = read_name(toks, pairs, start)
    if is_p(toks, j, "(") and pairs.get(j) == end - 1:
        callee = "".join(words[: j - start])
        inner = split_top(toks, pairs, j + 1, end - 1, ",")
        if re.fullmatch(r"(::)?std::(move|forward(<.*>)?)", callee) and len(inner) == 1 \
                and plain_lvalue(toks, pairs, *inner[0]):
            return None
    return "a call"


def awaited_problem(toks, pairs, index: TypeIndex, start, end) -> str | None:
    """None when the co_await operand toks[start:end] awaits a named task or awaitable without
    making a call; else what it holds."""
    if start >= end:
        return None
    if is_p(toks, start, "(") and pairs.get(start) == end - 1:
        return awaited_problem(toks, pairs, index, start + 1, end - 1)
    if element_problem(toks, pairs, start, end) is None:
        return None
    j = read_name(toks, pairs, start)
    if is_p(toks, j, "{") and pairs.get(j) == end - 1 and j > start:
        name = base_name(toks, start, j)
        inner = split_top(toks, pairs, j + 1, end - 1, ",")
        if not index.trivial(name, toks):
            return f"a braced temporary of {name}"
        if all(element_problem(toks, pairs, a, b) is None for a, b in inner):
            return None
        return f"a call in the elements of a braced {name}"
    if is_p(toks, start, "["):
        return "a lambda"
    if is_p(toks, j, "(") and j > start:
        return f"a call of `{''.join(t.text for t in toks[start:j])}` (a by-value parameter is a temporary of the operand)"
    return "a call or temporary in the operand"


def text_of(source, toks, start, end):
    if start >= end:
        return ""
    return " ".join(source[toks[start].start:toks[end - 1].end].split())


def check_file(path, source, index: TypeIndex, toks=None, pairs=None) -> list[Finding]:
    if toks is None:
        toks = tokenize(source)
        pairs = match_brackets(toks)
    Ctx.set(toks, pairs)
    bodies, tries = classify_blocks(toks, pairs)
    findings: list[Finding] = []
    stack: list[int] = []
    seen_ops: set[int] = set()
    for i, t in enumerate(toks):
        if t.kind == "p" and t.text == "{":
            stack.append(i)
            continue
        if t.kind == "p" and t.text == "}":
            if stack:
                stack.pop()
            continue
        if t.kind != "id" or t.text != "co_await" or i in seen_ops:
            continue
        in_try = False
        for b in reversed(stack):
            if b in tries:
                in_try = True
            if b in bodies:
                break
        op = read_operand(toks, pairs, i)
        text = text_of(source, toks, i, op.end)
        reasons: list[tuple[str, str]] = []
        # Braced temporaries, anywhere in a coroutine.
        for brace, name in op.braces:
            if any(lb < brace < pairs.get(lb, lb) for lb in op.lambdas):
                continue
            if name is None:
                reasons.append(("brace", "a braced temporary of a type not named"))
            elif not index.trivial(name, toks):
                reasons.append(("brace", f"a braced temporary of {name}, which has non-trivial members"))
        if in_try:
            problem = awaited_problem(toks, pairs, index, op.start, op.end)
            if problem:
                reasons.append(("try", problem))
        # One report per rule per co_await; nested calls' own arguments are part of the first.
        done = set()
        for rule, why in reasons:
            if rule in done:
                continue
            done.add(rule)
            findings.append(Finding(path, t.line, rule, text, why))
    return findings


def source_files(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for dirpath, dirnames, filenames in os.walk(p):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and d != "build")
            for f in sorted(filenames):
                if f.endswith(EXTENSIONS):
                    yield os.path.join(dirpath, f)


DEFINES_RE = re.compile(r"\b(?:struct|class|union|enum|using)\s+(?:class\s+|struct\s+)?(\w+)")


def load(files):
    """The files that hold a co_await, read; the others wait in the type index until a type they
    define is asked about."""
    index = TypeIndex()
    parsed = []
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as h:
            source = h.read()
        if "co_await" not in source:
            index.add_pending(source)
            continue
        toks = tokenize(source)
        pairs = match_brackets(toks)
        index.add_file(toks, pairs)
        parsed.append((f, source, toks, pairs))
    return index, parsed


def run(paths) -> list[Finding]:
    files = [f for f in source_files(paths) if FIXTURES not in os.path.relpath(f, ROOT)]
    index, parsed = load(files)
    findings = []
    for f, source, toks, pairs in parsed:
        findings.extend(check_file(os.path.relpath(f, ROOT), source, index, toks, pairs))
    return findings


def self_test() -> int:
    """Every fixture line marked `// refused: <rule> [<rule>]` must be found with those rules, and
    nothing else: bad_*.cpp hold refused lines, good_*.cpp none."""
    folder = os.path.join(ROOT, FIXTURES)
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".cpp"))
    failures = 0
    for f in files:
        index, parsed = load([f])
        _, source, toks, pairs = parsed[0]
        expected = set()
        for number, line in enumerate(source.splitlines(), 1):
            m = re.search(r"//\s*refused:\s*([\w ]+)", line)
            if m:
                expected.update((number, rule) for rule in m.group(1).split())
        name = os.path.basename(f)
        if name.startswith("bad_") and not expected:
            print(f"self-test: {name} marks no refused line")
            failures += 1
        if name.startswith("good_") and expected:
            print(f"self-test: {name} marks refused lines")
            failures += 1
        found = {(x.line, x.rule) for x in check_file(name, source, index, toks, pairs)}
        for line, rule in sorted(expected - found):
            print(f"self-test: {name}:{line}: not found ({rule})")
            failures += 1
        for line, rule in sorted(found - expected):
            print(f"self-test: {name}:{line}: found but accepted ({rule})")
            failures += 1
    if failures == 0:
        print(f"check-coroutines self-test: {len(files)} fixtures as expected")
    return 1 if failures else 0


def main(argv) -> int:
    if argv[1:2] == ["--self-test"]:
        return self_test()
    paths = argv[1:] or [os.path.join(ROOT, d) for d in SCANNED]
    findings = run(paths)
    for x in findings:
        label = "co_await inside try" if x.rule == "try" else "braced temporary in co_await"
        print(f"{x.path}:{x.line}: {label}: {x.why}\n    {x.text}")
    if findings:
        print(f"{len(findings)} co_await operand(s) break the rule: name the object and the task first "
              "(auto t = f(x); co_await std::move(t);), see docs/architecture.md.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
