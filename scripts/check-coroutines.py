#!/usr/bin/env python3
"""Finds co_await (and co_yield) expressions that g++ 12 compiles wrongly, in the C++ sources of
src/, tests/, bench/.

Five shapes are refused (docs/architecture.md, "Coroutine pitfalls met on g++ 12 / QCoro 0.8"):

  try     Inside a `try` block of a coroutine, a co_await whose operand makes a call of any kind:
          a function or member call, a constructor, an operator call (a subscript), a lambda. A
          by-value parameter of the callee is an object materialised in the caller's operand, even
          when the argument is a plain name (`co_await store.save(id)`, `co_await f(std::move(x))`):
          a temporary of the operand, and such temporaries were seen destroyed twice (a QString or
          shared_ptr losing one reference too many). The checker cannot see the callee's parameter
          types, so it refuses the call itself. The mend: name the task first,
              auto t = f(x); co_await std::move(t);
          and for a member coroutine on a temporary object, the object first as well
              auto &&state = State(s); auto t = state.run(id); co_await std::move(t);
          The rest of the co_await's full expression counts too: a temporary made there may be
          made before the wait and live across it (`combine(QString("p"), co_await std::move(t))`),
          so a call, subscript or lambda elsewhere in it is refused, and so is a second co_await
          (the first's result waits across the second), and a string literal (`*out = "Title: " +
          co_await std::move(t)`: its conversion to a text class is a temporary of the expression). Accepted, as made after the wait: a call
          whose one argument holds the co_await (`out.append(co_await std::move(t))`), the left
          side of an assignment (C++17 evaluates the right side first), and the arguments of a
          call on the result (`(co_await std::move(t)).value_or(QList<T> {})`).
  brace   Anywhere in a coroutine, a braced temporary with a non-trivial member in a co_await's
          full expression (`co_await Awaiter{shared}`, `co_await f(Type{...})`, `co_await f({...})`,
          `f(Type{...}, co_await t)`).
  awaiter Anywhere in a coroutine, an operand that builds an object of a non-trivial class of the
          tree in parentheses, itself or through an alias or alias template (`co_await
          SharedAwaiter(shared)`, `co_await Shared<State>(shared)`): the braced awaiter's fault, in
          another spelling. A call of a function is not one (`co_await makeAwaiter(shared)`).
  lambda  Anywhere in a coroutine, a lambda in a co_await's full expression: turned into a
          std::function parameter it was destroyed twice, and the checker cannot see the parameter's
          type. The mend: name the lambda (or the std::function) first.
  ternary Anywhere in a coroutine, a conditional expression in a co_await's full expression whose
          result may be an object built for it (`co_await f(c ? x : std::nullopt)`, `c ?
          QStringLiteral("a") : QStringLiteral("b")`). Accepted: both branches arithmetic (number,
          character and bool literals, enumerators `Mode::light` of the tree's enums, casts to a
          fundamental type), or a name beside such a branch (`allowed ? megabytes : 48`). The
          mend: build the value in a named variable first.
co_yield is `co_await promise.yield_value(x)`: it is read like a co_await.

What an operand may be inside `try` (it awaits a named task or awaitable):
  - a name, `this`, a qualified name, a member access chain without calls (`a.b->c`), with `*` or
    `&` in front (`co_await *p`: the awaited object lives outside the operand), in parentheses;
  - `std::move(x)`, `std::forward<T>(x)` or `static_cast<T &&>(x)` (or `T &`) of such an lvalue:
    a cast to a reference, nothing made;
  - a braced awaiter of a trivial type (below) whose elements are such lvalues, `std::move` of
    them, or literals of trivial type (a number, `true`, `false`, `nullptr`, a character):
    `co_await Turn {turns}` makes nothing with a destructor to run twice.
  Anything else is refused: `co_await f()`, `co_await obj.f(name)`, `co_await tasks[i]`,
  `co_await Type(x)`, `co_await static_cast<Task<> &&>(make())`, a lambda.

Trivial types: the fundamental ones, pointers and references, std::chrono durations,
std::coroutine_handle, the enums of the scanned tree, its aliases of trivial types, and its structs
and classes whose members and bases are all trivial and that declare no destructor (attributes and
`alignas` in front of a member or a class name are read past; the members of an anonymous nested
struct or union, or of a nested struct declared with a member after its body, count as members).
A use sees the definitions of its name it can name: those at namespace scope in its own file or in
a header, those nested in a class it is written in (or a member function of which it is in, as
`Race::run`), those local to its own function, and for `Outer::Name` those nested in Outer; all of
them must be trivial. A namesake local to another function or another source file, or nested in
an unrelated class, is none of them. A type it cannot see is not trivial, nor is a braced list
whose type is not written (`f({...})`): write the type (`RequestFlags {}`) or name the value.

The scan strips comments and string and character literals, expands macros where they are used
(those of the file from their #define to their #undef, and those of the tree's headers: function-
and object-like, `#` and `##`, without rescanning a macro's result against the tokens after it),
matches brackets, tells function and lambda bodies from other blocks (a `try` of an enclosing
function does not cover a lambda defined in it; inside code a `name(...) {` is a block after a
function-like macro, a loop such as `FOR_EACH(x, list) {`, never a function, so the `try` around it
covers it) and reads each co_await operand as a postfix expression.

Left out on purpose:
  - Conditional compilation: both sides of an #if are read, as one text (a finding in a branch not
    compiled is still a shape to avoid). Macros from headers outside the tree (Qt's, QCoro's) are
    not seen; none of those the tree uses holds a co_await.
  - The types of names: a conditional with a name beside a number is taken as arithmetic, so one
    whose name is of a class made from a number (`c ? optionalInt : 0`) passes; the tree's
    conditionals in co_await operands are all of numbers and enumerators.
  - clang-query / clang-tidy over compile_commands.json would see macros, casts and full
    expressions as the compiler does, but each file needs a full parse with the Qt headers (5–10 s
    a file with clang-query 14 on this machine under load, against about 2 s for this whole scan)
    and a configured build tree with its generated sources; over the ~260 files with a co_await
    that is several CI minutes on two cores, so CI keeps this text scan and its fixtures.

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


TOKEN_PATTERN = r"""
    (?P<nl>\n)
  | (?P<ws>(?:[ \t\r\f\v]|\\\n)+)
  | (?P<lc>//[^\n]*)
  | (?P<bc>/\*.*?(?:\*/|\Z))
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?(?:\)(?P=delim)"|\Z))
  | (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"?)
  | (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'?)
  | (?P<num>\.?\d(?:[eEpP][+-]|[\w.']|)*)
  | (?P<id>[A-Za-z_]\w*)
  PP
  | (?P<p>::|->\*|->|\.\.\.|<<=|>>=|&&|\|\||==|!=|<=|>=|\+\+|--|\+=|-=|\*=|/=|%=|&=|\|=|\^=|<<|\.\*|\#\#|.)
"""
TOKEN_RE = re.compile(TOKEN_PATTERN.replace("PP", r"| (?P<pp>\#(?:[^\n\\]|\\.|\\\n)*)"), re.X | re.S)
# A macro's body: `#` and `##` are its operators there.
BODY_TOKEN_RE = re.compile(TOKEN_PATTERN.replace("PP", ""), re.X | re.S)


# How a token moves the depth of template arguments (">>" closes two).
ANGLE_STEP = {"<": 1, ">": -1, ">>": -2}


def tokenize(text: str, regex=TOKEN_RE, directives: list | None = None) -> list[Tok]:
    """C++ tokens without comments and preprocessor lines; string and character literals keep
    only their quotes. `directives` receives (offset, text) of each preprocessor line."""
    toks: list[Tok] = []
    line = 1
    at_line_start = True
    for m in regex.finditer(text):
        kind = m.lastgroup
        if kind == "nl":
            line += 1
            at_line_start = True
            continue
        if kind in ("ws", "lc", "bc"):
            line += m.group(0).count("\n")
            continue
        if kind == "pp" and at_line_start:
            if directives is not None:
                directives.append((m.start(), m.group(0)))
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


# ---- macros -------------------------------------------------------------------------------

@dataclass
class Macro:
    name: str
    params: list | None  # None: object-like
    body: list  # tokens
    variadic: bool = False


DEFINE_RE = re.compile(r"\#\s*define\s+(\w+)(\(([^)]*)\))?(.*)", re.S)
UNDEF_RE = re.compile(r"\#\s*undef\s+(\w+)")


def parse_define(text: str) -> Macro | None:
    m = DEFINE_RE.match(text.replace("\\\n", " "))
    if not m:
        return None
    params = None
    variadic = False
    if m.group(2):
        params = [x.strip() for x in m.group(3).split(",") if x.strip()]
        if params and params[-1] == "...":
            params[-1] = "__VA_ARGS__"
            variadic = True
    return Macro(m.group(1), params, tokenize(m.group(4), BODY_TOKEN_RE), variadic)


def macro_args(toks, j):
    """toks[j] is the `(` of a macro call: (arguments as token lists, index after the `)`)."""
    args: list[list[Tok]] = [[]]
    depth = 0
    k = j + 1
    while k < len(toks):
        t = toks[k]
        if t.kind == "p" and t.text in ("(", "[", "{"):
            depth += 1
        elif t.kind == "p" and t.text in (")", "]", "}"):
            if depth == 0:
                return args, k + 1
            depth -= 1
        elif t.kind == "p" and t.text == "," and depth == 0:
            args.append([])
            k += 1
            continue
        args[-1].append(t)
        k += 1
    return None


def substitute(macro: Macro, args, at: Tok, end: int) -> list[Tok]:
    """The macro's body with its parameters replaced, every token placed at the call."""
    named = {}
    for n, param in enumerate(macro.params or []):
        if param == "__VA_ARGS__" and macro.variadic:
            rest: list[Tok] = []
            for a in args[n:]:
                rest += ([Tok("p", ",", 0, 0, 0)] if rest else []) + a
            named[param] = rest
        else:
            named[param] = args[n] if n < len(args) else []
    out: list[Tok] = []
    body = macro.body
    k = 0
    while k < len(body):
        t = body[k]
        if t.kind == "p" and t.text == "#" and k + 1 < len(body) and body[k + 1].text in named:
            out.append(Tok("str", '""', 0, 0, 0))
            k += 2
            continue
        if t.kind == "p" and t.text == "##" and out and k + 1 < len(body):
            nxt = body[k + 1]
            glued = out.pop().text + "".join(x.text for x in named.get(nxt.text, [nxt]))
            out.append(Tok("id" if re.fullmatch(r"\w+", glued) else "p", glued, 0, 0, 0))
            k += 2
            continue
        out.extend(named.get(t.text, [t]) if t.kind == "id" else [t])
        k += 1
    return [Tok(t.kind, t.text, at.start, end, at.line) for t in out]


def file_macros(directives) -> list[tuple]:
    """(offset, name, macro, or None for an #undef) of a file's #define and #undef lines."""
    events = []
    for offset, text in directives:
        if (d := UNDEF_RE.match(text)):
            events.append((offset, d.group(1), None))
        elif (m := parse_define(text)) is not None:
            events.append((offset, m.name, m))
    return events


def expand_macros(toks: list[Tok], events, shared: dict) -> list[Tok]:
    """The file's macros (from their #define to their #undef) and the scanned tree's others,
    expanded in place: what they hold is read where they are used."""
    names = {e[1] for e in events if e[2] is not None} | set(shared)
    if not any(t.kind == "id" and t.text in names for t in toks):
        return toks
    return _expand(toks, dict(shared), list(events), frozenset())


def _expand(toks, active, events, hidden):
    out: list[Tok] = []
    e = 0
    i = 0
    while i < len(toks):
        t = toks[i]
        while e < len(events) and events[e][0] <= t.start:
            _, name, m = events[e]
            if m is None:
                active.pop(name, None)
            else:
                active[name] = m
            e += 1
        macro = active.get(t.text) if t.kind == "id" and t.text not in hidden else None
        after = i + 1
        args: list = []
        if macro is not None and macro.params is not None:
            read = macro_args(toks, i + 1) if is_p(toks, i + 1, "(") else None
            if read is None:
                macro = None
            else:
                args, after = read
        if macro is None:
            out.append(t)
            i += 1
            continue
        body = substitute(macro, args, t, toks[after - 1].end)
        out.extend(_expand(body, dict(active), [], hidden | {macro.name}))
        i = after
    return out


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
            elif t.text == "&&" and j + 1 < len(toks) and toks[j + 1].text in (">", ">>", ",", "..."):
                pass  # an rvalue reference type: `static_cast<T &&>`, `std::forward<T &&>`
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


BLOCK_AFTER = {"else", "do", "try"}
# A head with one of these before its `{` opens a scope of declarations.
SCOPE_WORDS = {"struct", "class", "union", "enum", "namespace", "extern"}


def scope_head(toks, i):
    """The kind of scope the `{` at i opens by a keyword in its head: class (a class or an enum),
    scope (a namespace, `extern "C"`) or None."""
    k = i - 1
    while k >= 0 and not (toks[k].kind == "p" and toks[k].text in (";", "{", "}", "=", "(", ")")):
        if toks[k].kind == "id" and toks[k].text in SCOPE_WORDS:
            return "scope" if toks[k].text in ("namespace", "extern") else "class"
        k -= 1
    return None


def is_lambda_paren(toks, pairs, open_i):
    """Whether the `(` at open_i is a lambda's parameter list (`](`, `]<...>(`)."""
    before = open_i - 1
    if is_p(toks, before, ">"):
        depth = 0
        while before >= 0:
            depth += ANGLE_STEP.get(toks[before].text, 0)
            if depth == 0:
                break
            before -= 1
        before -= 1
    return is_p(toks, before, "]")


def classify_blocks(toks, pairs):
    """Each `{` index that opens a function or lambda body, each that opens a try block, and
    the kind of every `{`: code (a body or a block in one), class, scope (namespace, file) or
    init (a braced initialiser)."""
    lambdas: set[int] = set()
    functions: set[int] = set()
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
                        lambdas.add(k)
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
        body = k
        if toks[k].kind == "id":  # function-try-block
            body = k + 1
            tries.add(body)
        (lambdas if is_lambda_paren(toks, pairs, open_i) else functions).add(body)
    # A function is never defined inside code: there a `name(...) {` is a block after a
    # function-like macro (a loop), which stays under the `try` around it.
    kinds: dict[int, str] = {}
    bodies: set[int] = set()
    stack: list[str] = []
    for i, t in enumerate(toks):
        if t.kind != "p" or t.text not in ("{", "}"):
            continue
        if t.text == "}":
            if stack:
                stack.pop()
            continue
        parent = stack[-1] if stack else "scope"
        prev = toks[i - 1] if i > 0 else None
        if i in lambdas or (i in functions and parent != "code"):
            bodies.add(i)
            kind = "code"
        elif i in functions or parent == "init":
            kind = "code" if parent == "code" else "init"
        elif prev is None or (prev.kind == "p" and prev.text in (";", "{", "}", ")", ":")) or (
                prev.kind == "id" and prev.text in BLOCK_AFTER):
            kind = scope_head(toks, i) or ("code" if parent == "code" else "scope")
        else:
            kind = scope_head(toks, i) or "init"
        kinds[i] = kind
        stack.append(kind)
    return bodies, tries, kinds


# ---- types --------------------------------------------------------------------------------

class TypeIndex:
    """Structs, classes, enums and aliases defined in the scanned tree, by plain name, each with
    the scopes around it, so that a use sees only the definitions it can name."""

    def __init__(self):
        # name -> (tokens, index of the name) of each enum
        self.enums: dict[str, list[tuple]] = {}
        # name -> (tokens, pairs, body brace, name index) of each definition
        self.records: dict[str, list[tuple]] = {}
        # name -> (tokens, first and last index of the aliased type) of each `using name = type;`
        self.aliases: dict[str, list[tuple]] = {}
        # id(tokens) -> (pairs, brace kinds, function and lambda bodies, brace -> class or namespace name, header)
        self.files: dict[int, tuple] = {}
        self._trivial: dict[tuple, bool] = {}
        # name -> sources not read yet that may define it
        self._pending: dict[str, list[list]] = {}

    def add_pending(self, source, header):
        entry = [(source, header)]  # emptied once read
        for name in set(DEFINES_RE.findall(source)):
            self._pending.setdefault(name, []).append(entry)

    def _read_pending(self, name):
        for entry in self._pending.pop(name, []):
            if entry:
                source, header = entry.pop()
                toks = tokenize(source)
                self.add_file(toks, match_brackets(toks), header)

    def add_file(self, toks, pairs, header=True, blocks=None):
        if blocks is None:
            saved = (Ctx._toks, Ctx._pairs)
            Ctx.set(toks, pairs)
            blocks = classify_blocks(toks, pairs)
            Ctx.set(*saved)
        bodies, _, kinds = blocks
        names: dict[int, str] = {}
        self.files[id(toks)] = (pairs, kinds, bodies, names, header)
        for i, t in enumerate(toks):
            if t.kind != "id":
                continue
            if t.text == "using" and i + 2 < len(toks) and toks[i + 1].kind == "id" and is_p(toks, i + 2, "="):
                k = i + 3
                while k < len(toks) and not is_p(toks, k, ";"):
                    k = pairs.get(k, k) + 1 if toks[k].text in ("(", "[", "{") else k + 1
                self.aliases.setdefault(toks[i + 1].text, []).append((toks, i + 3, k))
            elif t.text == "namespace":
                k = i + 1
                while k < len(toks) and (toks[k].kind == "id" or is_p(toks, k, "::")):
                    k += 1
                if is_p(toks, k, "{") and toks[k - 1].kind == "id" and k - 1 > i:
                    names[k] = toks[k - 1].text
            elif t.text == "enum":
                j = i + 1
                if j < len(toks) and toks[j].text in ("class", "struct"):
                    j += 1
                j = after_attributes(toks, pairs, j)
                if j < len(toks) and toks[j].kind == "id":
                    self.enums.setdefault(toks[j].text, []).append((toks, j))
            elif t.text in ("struct", "class", "union") and not (i > 0 and toks[i - 1].text == "enum"):
                j = after_attributes(toks, pairs, i + 1)
                while j < len(toks) and toks[j].kind == "id" and toks[j].text.isupper() and toks[j].text.endswith("EXPORT"):
                    j += 1
                if not (j < len(toks) and toks[j].kind == "id"):
                    continue
                while is_p(toks, j + 1, "::") and j + 2 < len(toks) and toks[j + 2].kind == "id":
                    j += 2  # `struct Outer::Inner {` defines Inner
                name = toks[j].text
                k = j + 1
                if k < len(toks) and toks[k].kind == "p" and toks[k].text in (",", ">", "=", "..."):
                    continue  # a template parameter
                while k < len(toks) and not (toks[k].kind == "p" and toks[k].text in ("{", ";", "(", ")", "=")):
                    k += 1
                if is_p(toks, k, "{") and k in pairs:
                    self.records.setdefault(name, []).append((toks, pairs, k, j))
                    names[k] = name

    def _around(self, toks, at):
        """The `{` indices around index at, innermost first."""
        pairs = self.files[id(toks)][0]
        out = []
        k = at - 1
        while k >= 0:
            t = toks[k]
            if t.kind == "p" and t.text in ("}", ")", "]") and k in pairs and pairs[k] < k:
                k = pairs[k] - 1
                continue
            if t.kind == "p" and t.text == "{":
                out.append(k)
            k -= 1
        return out

    def _context(self, toks, at):
        """The class names a use at `at` sees its members of: classes around it, and the classes
        named in the head of an out-of-line member function around it (`Race::run`)."""
        pairs, kinds, bodies, names, _ = self.files[id(toks)]
        seen = set()
        for b in self._around(toks, at):
            if kinds.get(b) == "class" and b in names:
                seen.add(names[b])
            if b in bodies:
                k = b - 1
                while k >= 0 and not (toks[k].kind == "p" and toks[k].text in (";", "{", "}")):
                    if toks[k].kind == "p" and toks[k].text in (")", "]") and k in pairs:
                        k = pairs[k] - 1
                        continue
                    if toks[k].kind == "id" and is_p(toks, k + 1, "::"):
                        seen.add(toks[k].text)
                    k -= 1
        return seen

    def _visible(self, def_toks, def_at, use_toks, use_at, qual) -> bool:
        if id(def_toks) not in self.files:
            return False
        pairs, kinds, _, names, header = self.files[id(def_toks)]
        same = def_toks is use_toks and use_at is not None
        if not same and not header:
            return False  # another source file's own types
        classes, spaces = [], []
        for b in self._around(def_toks, def_at):
            kind = kinds.get(b)
            if kind == "code" and not (same and b < use_at < pairs.get(b, b)):
                return False  # local to another function
            if kind == "class":
                if b in names:
                    classes.append(names[b])
            elif b in names:
                spaces.append(names[b])
        if classes:
            if qual:
                return qual == classes[0]
            if same and any(kinds.get(b) == "class" and b < use_at < pairs.get(b, b)
                            for b in self._around(def_toks, def_at)):
                return True
            return use_at is not None and classes[0] in self._context(use_toks, use_at)
        return not qual or qual in spaces or not spaces

    def trivial(self, name: str, where=None, at=None, qual=None) -> bool:
        """Whether the type `name` (written `qual::name` when qualified), used in the file
        `where` at index `at`, has only trivial members: every definition of that name the use
        can see must be trivial (a namesake in another scope, another source file or another
        function is not one of them)."""
        if name in FUNDAMENTAL or name in CHRONO or name in TRIVIAL_TEMPLATES:
            return True
        self._read_pending(name)
        if qual is not None and where is not None and id(where) not in self.files:
            return False
        see = (lambda d, d_at: self._visible(d, d_at, where, at, qual)) if where is not None else (lambda d, d_at: True)
        records = [r for r in self.records.get(name, []) if see(r[0], r[3])]
        aliases = [a for a in self.aliases.get(name, []) if see(a[0], a[1] - 3)]
        enums = [e for e in self.enums.get(name, []) if see(e[0], e[1])]
        if not records and not aliases:
            return bool(enums)
        key = (name, tuple(id(r[0]) * 100003 + r[2] for r in records), tuple(id(a[0]) * 100003 + a[1] for a in aliases))
        if key in self._trivial:
            return self._trivial[key]
        self._trivial[key] = False  # a recursive type is not trivial
        result = all(self._record_trivial(name, *r) for r in records) and all(
            self._alias_trivial(*a) for a in aliases)
        self._trivial[key] = result
        return result

    def names_class(self, name: str, where=None, at=None, qual=None, depth=0) -> bool:
        """Whether `name`, used at `at` in `where`, names a struct or class of the tree, itself or
        through an alias (an alias template too) the use can see."""
        if depth > 8 or name in FUNDAMENTAL:
            return False
        self._read_pending(name)
        see = (lambda d, d_at: self._visible(d, d_at, where, at, qual)) if where is not None else (lambda d, d_at: True)
        if any(see(r[0], r[3]) for r in self.records.get(name, [])):
            return True
        for toks, first, last in self.aliases.get(name, []):
            if not see(toks, first - 3):
                continue
            target, target_qual = type_ref(toks, first, last)
            if target and target != name and self.names_class(target, toks, first, target_qual, depth + 1):
                return True
        return False

    def type_trivial(self, toks, start, end, at):
        name, qual = type_ref(toks, start, end)
        return self.trivial(name, toks, at, qual)

    def _alias_trivial(self, toks, start, end):
        if any(toks[x].text in ("*", "&", "&&") for x in range(start, end)) and not any(
                toks[x].text == "<" for x in range(start, end)):
            return True
        return self.type_trivial(toks, start, end, start)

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
                if not words or not self.type_trivial(toks, b[0], b[1], b[0]):
                    return False
        return self._body_trivial(name, toks, pairs, open_i)

    def _body_trivial(self, name, toks, pairs, open_i):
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
                    # A nested class that is also a member (anonymous, or with a declarator after
                    # its body) brings its own members in.
                    nested = is_nested_type(toks, start, k) and not is_function_head(toks, pairs, start, k)
                    head = after_attributes(toks, pairs, start + 1)
                    anonymous = head >= k or toks[head].kind != "id"
                    nested_open = k
                    k = end + 1
                    if nested and (anonymous or not is_p(toks, k, ";")) and toks[start].text != "enum" \
                            and not self._body_trivial(name, toks, pairs, nested_open):
                        return False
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
        start = after_attributes(toks, pairs, start)
        # A macro before the member, without a semicolon of its own (`Q_DISABLE_COPY(T)`).
        while start < end and re.fullmatch(r"[A-Z][A-Z0-9_]+", toks[start].text) and is_p(toks, start + 1, "(") \
                and pairs.get(start + 1, end) + 1 < end:
            start = after_attributes(toks, pairs, pairs[start + 1] + 1)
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
        return self.type_trivial(toks, start, start + len(type_toks), start)


def after_attributes(toks, pairs, j):
    """The index after any `[[attributes]]` and `alignas(...)` from j."""
    while True:
        if is_p(toks, j, "[") and is_p(toks, j + 1, "["):
            j = pairs.get(j, j) + 1
        elif j < len(toks) and toks[j].text == "alignas" and is_p(toks, j + 1, "("):
            j = pairs.get(j + 1, j + 1) + 1
        else:
            return j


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


def type_ref(toks, start, end):
    """(name, qualifier) of the type toks[start:end] names: `Flight::Awaiter` gives
    (Awaiter, Flight), `const QString` (QString, None)."""
    depth = 0
    name, qual = "", None
    for x in range(start, end):
        t = toks[x]
        step = ANGLE_STEP.get(t.text, 0)
        depth += step
        if not step and depth == 0 and t.kind == "id" and t.text not in (
                "const", "volatile", "mutable", "typename", "struct", "class", "enum", "inline", "constexpr", "static"):
            qual = name if x > start and is_p(toks, x - 1, "::") and name else None
            name = t.text
    return name, qual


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
    braces: list = field(default_factory=list)  # open brace indices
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
        op.braces.append(j)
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
            op.braces.append(j)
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


# Casts to a reference: they make nothing.
REFERENCE_CAST = r"(::)?std::(move|forward(<.*>)?)|static_cast<.*&&?>"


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
        if re.fullmatch(REFERENCE_CAST, callee) and len(inner) == 1 \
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
        name, qual = type_ref(toks, start, j)
        inner = split_top(toks, pairs, j + 1, end - 1, ",")
        if not index.trivial(name, toks, j, qual):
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


AWAITS = ("co_await", "co_yield")
ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
LOOP_HEADS = CONTROL - {"return", "co_return", "co_await", "co_yield", "throw", "new", "delete"}


def full_expression(toks, pairs, kinds, bodies, i):
    """(first, end, groups) of the full expression holding the co_await at i: it runs back to the
    statement's start (a `;`, a block's brace, a control head's parenthesis or closing parenthesis)
    and on to the `;` or that parenthesis; groups are the brackets around i it opens."""
    groups: set[int] = set()
    j = i - 1
    while j >= 0:
        t = toks[j]
        if t.kind == "p":
            if t.text == ";":
                break
            if t.text in (")", "]", "}") and j in pairs and pairs[j] < j:
                opener = pairs[j]
                # A body met on the way back is a lambda's (a function's cannot end inside one).
                if t.text == "}" and kinds.get(opener) != "init" and opener not in bodies:
                    break
                if t.text == ")" and opener > 0 and toks[opener - 1].kind == "id" and toks[opener - 1].text in LOOP_HEADS:
                    break  # `if (c) co_await ...`: the head is a full expression of its own
                j = opener - 1
                continue
            if t.text in ("(", "[", "{") and pairs.get(j, -1) > i:
                if t.text == "{" and kinds.get(j) != "init":
                    break
                if t.text == "(" and j > 0 and toks[j - 1].kind == "id" and toks[j - 1].text in LOOP_HEADS:
                    break
                groups.add(j)
        elif t.kind == "id" and t.text in ("else", "do"):
            break
        j -= 1
    first = j + 1
    k = i
    while k < len(toks):
        t = toks[k]
        if t.kind == "p":
            if t.text == ";":
                break
            if t.text in ("(", "[", "{") and k in pairs:
                k = pairs[k] + 1
                continue
            if t.text in (")", "]", "}"):
                if pairs.get(k) in groups:
                    k += 1
                    continue
                break
        k += 1
    return first, k, groups


def await_spans(toks, pairs, first, end):
    """(co_await index, end of its operand) of each co_await and co_yield in [first, end)."""
    spans = []
    for c in range(first, end):
        if toks[c].kind == "id" and toks[c].text in AWAITS and not (c > 0 and toks[c - 1].text == "operator"):
            spans.append((c, read_operand(toks, pairs, c).end))
    return spans


def arithmetic(toks, pairs, index, start, end) -> bool:
    """A number, character or bool literal, an enumerator (`Mode::light`, of an enum of the tree)
    or a cast to a fundamental type."""
    while start < end and toks[start].text in ("-", "+", "!", "~"):
        start += 1
    if end - start == 1:
        return toks[start].kind in ("num", "chr") or toks[start].text in ("true", "false")
    if end - start == 3 and toks[start].kind == "id" and is_p(toks, start + 1, "::") and toks[start + 2].kind == "id":
        scope = toks[start].text
        index._read_pending(scope)
        return scope in index.enums and scope not in index.records
    j = read_name(toks, pairs, start)
    if is_p(toks, j, "(") and pairs.get(j) == end - 1 and j > start:
        callee = [t.text for t in toks[start:j]]
        target = callee[callee.index("<") + 1:-1] if callee[0] == "static_cast" and "<" in callee else callee
        return bool(target) and all(w in FUNDAMENTAL or w in ("std", "::", "const") for w in target)
    return False


def conditional_problem(toks, pairs, index, q, limit) -> str | None:
    """The conditional whose `?` is at q: None when both branches are arithmetic (or a name
    beside an arithmetic branch), so that no object of a class is built for its result."""
    depth = 0
    k = q + 1
    colon = None
    while k < limit:
        t = toks[k]
        if t.kind == "p":
            if t.text in ("(", "[", "{") and k in pairs:
                k = pairs[k] + 1
                continue
            if t.text == "?":
                depth += 1
            elif t.text == ":":
                if depth == 0:
                    colon = k
                    break
                depth -= 1
        k += 1
    if colon is None:
        return None
    k = colon + 1
    while k < limit and not (toks[k].kind == "p" and toks[k].text in (",", ";", ")", "]", "}", "?", ":")):
        k = pairs[k] + 1 if toks[k].text in ("(", "[", "{") and k in pairs else k + 1
    branches = [(q + 1, colon), (colon + 1, k)]
    kinds = ["arithmetic" if arithmetic(toks, pairs, index, a, b) else "name" if plain_lvalue(toks, pairs, a, b) else "other"
             for a, b in branches]
    if kinds.count("arithmetic") == 2 or sorted(kinds) == ["arithmetic", "name"]:
        return None
    return "a conditional expression whose result may be a temporary object"


def constructed_problem(toks, pairs, index, start, end) -> str | None:
    """Why the co_await operand toks[start:end] is refused when it builds an object of a class of
    the tree in parentheses (`co_await SharedAwaiter(shared)`, or through an alias or an alias
    template, `co_await Shared<State>(shared)`): a temporary awaiter with non-trivial members, like
    a braced one. None when it is anything else, or the class is trivial."""
    while is_p(toks, start, "(") and pairs.get(start) == end - 1:
        start, end = start + 1, end - 1
    j = read_name(toks, pairs, start)
    if j <= start or not is_p(toks, j, "(") or pairs.get(j) != end - 1:
        return None
    name, qual = type_ref(toks, start, j)
    if not index.names_class(name, toks, start, qual):
        return None
    if index.trivial(name, toks, start, qual):
        return None
    return f"a temporary of {name} built in the operand, which has non-trivial members"


def brace_problem(toks, index, j) -> str | None:
    """Why the braced initialiser at j is refused in a co_await's full expression, or None when
    its type is written and trivial."""
    if not (j > 0 and (toks[j - 1].kind == "id" or is_p(toks, j - 1, ">"))):
        return "a braced temporary of a type not named"
    name, qual = type_ref(toks, name_start(toks, j), j)
    if index.trivial(name, toks, j, qual):
        return None
    return f"a braced temporary of {name}, which has non-trivial members"


def expression_problems(toks, pairs, kinds, index, first, end, spans, i, in_try):
    """What the full expression [first, end) of the co_await at i holds besides the co_await
    operands in spans: (rule, why) of braced temporaries and conditionals, and in a try block
    of calls, subscripts and lambdas that may be made before the wait."""
    problems = []
    # C++17 evaluates the right operand of an assignment first: its left side comes after the wait.
    left_end = first
    k = first
    while k < i:
        if toks[k].kind == "p" and toks[k].text in ("(", "[", "{") and k in pairs and pairs[k] < i:
            k = pairs[k] + 1
            continue
        if toks[k].kind == "p" and toks[k].text in ASSIGNMENTS:
            left_end = k + 1
        if toks[k].kind == "p" and toks[k].text in ("(", "[", "{"):
            break
        k += 1
    own = [s for s in spans if s[0] == i][0]
    # A call on the co_await's result (`(co_await t).value_or(QList<T> {})`): C++17 evaluates the
    # object before the arguments, so these come after the wait as well.
    after: list[tuple[int, int]] = []
    k = own[1]
    while k < end:
        if toks[k].kind == "p" and toks[k].text == ")" and pairs.get(k, k) < own[0]:
            k += 1
        elif toks[k].kind == "id" or (toks[k].kind == "p" and toks[k].text in (".", "->")):
            k += 1
        elif is_p(toks, k, "(") and k in pairs:
            after.append((k, pairs[k]))
            k = pairs[k] + 1
        else:
            break
    j = first
    while j < end:
        if (late := next((a for a in after if a[0] <= j < a[1]), None)) is not None:
            j = late[1]
            continue
        span = next((s for s in spans if s[0] == j), None)
        if span is not None and span is not own:
            if in_try:
                problems.append(("try", "another co_await in the same full expression: the first's result waits "
                                        "across the second"))
            j = span[0] + 1  # its operand's own parts are judged with the others
            continue
        if span is own:
            j = own[1]
            continue
        t = toks[j]
        if t.kind == "p" and t.text == "[" and (lam := lambda_end(toks, pairs, j)) is not None \
                and not (j > 0 and (toks[j - 1].kind == "id" or toks[j - 1].text in (")", "]"))):
            if in_try and j >= left_end:
                problems.append(("try", "a lambda in the full expression"))
            problems.append(("lambda", "a lambda in the full expression, which a std::function parameter "
                                       "converts to a temporary"))
            j = lam[1]
            continue
        if in_try and j >= left_end and t.kind == "str" and not (j > 0 and toks[j - 1].kind == "str"):
            # `"Title: " + co_await t`: the literal's conversion to a text class may be made before the
            # wait and live across it.
            problems.append(("try", "a string literal in the full expression, whose conversion is a temporary "
                                    "that may be made before the wait"))
        if t.kind == "p" and t.text == "?":
            why = conditional_problem(toks, pairs, index, j, end)
            if why:
                problems.append(("ternary", why))
        elif t.kind == "p" and t.text == "{" and kinds.get(j) == "init":
            why = brace_problem(toks, index, j)
            if why:
                problems.append(("brace", why))
        elif in_try and j >= left_end and t.kind == "p" and t.text in ("(", "[") and j in pairs and j > 0 \
                and (toks[j - 1].kind == "id" and toks[j - 1].text not in CONTROL or toks[j - 1].text in (")", "]", ">")):
            holds = [s for s in spans if j < s[0] < pairs[j]]
            single = holds and len(split_top(toks, pairs, j + 1, pairs[j], ",")) == 1 and t.text == "("
            if not single:
                start = name_start(toks, j)
                callee = "".join(x.text for x in toks[start:j])
                if not (own[0] < j < own[1]) and not re.fullmatch(REFERENCE_CAST, callee):
                    problems.append(("try", f"a call of `{callee}` in the full expression, made before the wait"
                                     if t.text == "(" else "a subscript in the full expression"))
        j += 1
    return problems


def check_file(path, source, index: TypeIndex, toks, pairs, blocks) -> list[Finding]:
    Ctx.set(toks, pairs)
    bodies, tries, kinds = blocks
    findings: list[Finding] = []
    stack: list[int] = []
    for i, t in enumerate(toks):
        if t.kind == "p" and t.text == "{":
            stack.append(i)
            continue
        if t.kind == "p" and t.text == "}":
            if stack:
                stack.pop()
            continue
        if t.kind != "id" or t.text not in AWAITS or (i > 0 and toks[i - 1].text == "operator"):
            continue
        in_try = False
        for b in reversed(stack):
            if b in tries:
                in_try = True
            if b in bodies:
                break
        op = read_operand(toks, pairs, i)
        first, end, _ = full_expression(toks, pairs, kinds, bodies, i)
        text = text_of(source, toks, first, end)
        reasons: list[tuple[str, str]] = []
        if in_try:
            problem = awaited_problem(toks, pairs, index, op.start, op.end)
            if problem:
                reasons.append(("try", problem))
        spans = await_spans(toks, pairs, first, end)
        reasons += expression_problems(toks, pairs, kinds, index, first, end, spans, i, in_try)
        # Inside the operand, what the expression walk skipped: lambdas, braced temporaries and
        # conditionals, and the operand itself as a temporary awaiter in parentheses.
        if op.lambdas:
            reasons.append(("lambda", "a lambda in the operand, which a std::function parameter converts to "
                                      "a temporary"))
        why = constructed_problem(toks, pairs, index, op.start, op.end)
        if why:
            reasons.append(("awaiter", why))
        for brace in op.braces:
            if any(lb < brace < pairs.get(lb, lb) for lb in op.lambdas):
                continue
            why = brace_problem(toks, index, brace)
            if why:
                reasons.append(("brace", why))
        for q in range(op.start, op.end):
            if is_p(toks, q, "?") and not any(lb < q < pairs.get(lb, lb) for lb in op.lambdas):
                why = conditional_problem(toks, pairs, index, q, op.end)
                if why:
                    reasons.append(("ternary", why))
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


HEADERS = (".h", ".hpp")
SHARED_DEFINE_RE = re.compile(r"^[ \t]*\#[ \t]*define\b(?:[^\n\\]|\\.|\\\n)*", re.M)


def load(files):
    """The files that hold a co_await or co_yield (or use a header's macro holding one), read
    with their macros expanded; the others wait in the type index until a type they define is
    asked about."""
    index = TypeIndex()
    parsed = []
    sources = []
    shared: dict[str, Macro] = {}
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as h:
            source = h.read()
        header = f.endswith(HEADERS)
        sources.append((f, source, header))
        if header:
            for d in SHARED_DEFINE_RE.finditer(source):
                m = parse_define(d.group(0).lstrip())
                if m is not None:
                    shared.setdefault(m.name, m)
    awaiting = [name for name, m in shared.items() if any(t.text in AWAITS for t in m.body)]
    uses = re.compile(r"\b(?:%s)\b" % "|".join(AWAITS + tuple(awaiting)))
    for f, source, header in sources:
        if not uses.search(source):
            index.add_pending(source, header)
            continue
        directives: list = []
        toks = tokenize(source, directives=directives)
        toks = expand_macros(toks, file_macros(directives), shared)
        pairs = match_brackets(toks)
        Ctx.set(toks, pairs)
        blocks = classify_blocks(toks, pairs)
        index.add_file(toks, pairs, header, blocks)
        parsed.append((f, source, toks, pairs, blocks))
    return index, parsed


def run(paths) -> list[Finding]:
    files = [f for f in source_files(paths) if FIXTURES not in os.path.relpath(f, ROOT)]
    index, parsed = load(files)
    findings = []
    for f, source, toks, pairs, blocks in parsed:
        findings.extend(check_file(os.path.relpath(f, ROOT), source, index, toks, pairs, blocks))
    return findings


def self_test() -> int:
    """Every fixture line marked `// refused: <rule> [<rule>]` must be found with those rules, and
    nothing else: bad_*.cpp hold refused lines, good_*.cpp none."""
    folder = os.path.join(ROOT, FIXTURES)
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".cpp"))
    failures = 0
    for f in files:
        index, parsed = load([f])
        _, source, toks, pairs, blocks = parsed[0]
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
        found = {(x.line, x.rule) for x in check_file(name, source, index, toks, pairs, blocks)}
        for line, rule in sorted(expected - found):
            print(f"self-test: {name}:{line}: not found ({rule})")
            failures += 1
        for line, rule in sorted(found - expected):
            print(f"self-test: {name}:{line}: found but accepted ({rule})")
            failures += 1
    if failures == 0:
        print(f"check-coroutines self-test: {len(files)} fixtures as expected")
    return 1 if failures else 0


LABELS = {"try": "co_await inside try", "brace": "braced temporary in co_await",
          "ternary": "conditional in co_await", "awaiter": "temporary awaiter in co_await",
          "lambda": "lambda in co_await"}


def main(argv) -> int:
    if argv[1:2] == ["--self-test"]:
        return self_test()
    paths = argv[1:] or [os.path.join(ROOT, d) for d in SCANNED]
    findings = run(paths)
    for x in findings:
        label = LABELS[x.rule]
        print(f"{x.path}:{x.line}: {label}: {x.why}\n    {x.text}")
    if findings:
        print(f"{len(findings)} co_await operand(s) break the rule: name the object and the task first "
              "(auto t = f(x); co_await std::move(t);), see docs/architecture.md.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
