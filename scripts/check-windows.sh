#!/usr/bin/env bash
# Keeps the windows views: a measurement's engine calls live in plain Run... functions the
# window calls (tested without widgets), not in its handlers. Counts, in the window files
# (frm*.cpp and *_tools.cpp of the window folders), every call of a function that takes
# the engine session, that is a SurferRef or an engine::Application& among its
# parameters, as declared in a header under src/ or in the window file itself, and every
# member called on a session held by the window (EngineOf(...).X(), App().X(), or X() on
# a SurferRef member through ->). Not counted: the Run... functions, the digitising
# prompts (Digitise...), the plots (Plot...), EngineOf and App themselves, and whether a
# session runs (Running). At most MAX_ENGINE_CALLS may remain.
#
#   scripts/check-windows.sh               check src/ of this checkout
#   scripts/check-windows.sh --root DIR    check DIR/src
#   scripts/check-windows.sh --list        also list every call counted
#   scripts/check-windows.sh --self-test   plant calls in a copy of src/ and make sure each
#                                          is counted and the allowed forms are not
set -euo pipefail

# Every window hands its engine work to Run... functions: none may remain.
MAX_ENGINE_CALLS=0

here="$(cd "$(dirname "$0")/.." && pwd)"
root="$here"
list=0
self_test=0
while [ $# -gt 0 ]; do
    case "$1" in
        --root) root="$2"; shift 2 ;;
        --list) list=1; shift ;;
        --self-test) self_test=1; shift ;;
        *) echo "check-windows: unknown argument $1" >&2; exit 2 ;;
    esac
done

read -r -d '' COUNT_AWK <<'AWK' || true
# Comments, strings and characters go first (block comments here are one-line argument
# names, /*name=*/), so that neither a call in a comment nor a name in a message counts.
function clean(line) {
    gsub(/\/\*([^*]|\*[^\/])*\*\//, "", line)
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    gsub(/'([^'\\]|\\.)*'/, "''", line)
    sub(/\/\/.*/, "", line)
    return line
}
# The text from the "(" at position p of s to its matching ")", both left out.
function args(s, p,    d, i, c, n) {
    d = 0; n = length(s)
    for (i = p; i <= n; i++) {
        c = substr(s, i, 1)
        if (c == "(") d++
        else if (c == ")") { d--; if (d == 0) return substr(s, p + 1, i - p - 1) }
    }
    return substr(s, p + 1)
}
function takesSession(a) {
    return a ~ /(^|[^A-Za-z0-9_])SurferRef([^A-Za-z0-9_]|$)/ || a ~ /Application[ \t\n]*&/
}
function isWindow(f) {
    return f ~ /(^|\/)(gridfns|planes|features|convert|pointcloud|csvview)\/(frm[^\/]*|[^\/]*_tools)\.cpp$/
}
function lineOf(t, pos,    pre) {
    pre = substr(t, 1, pos - 1)
    return gsub(/\n/, "", pre) + 1
}
{ text[FILENAME] = text[FILENAME] clean($0) "\n" }
END {
    # Functions with the session among their parameters, and the window's sessions.
    for (f in text) {
        if (f !~ /\.h$/ && !isWindow(f)) continue
        t = text[f]; pos = 1
        while (match(substr(t, pos), /[A-Za-z_][A-Za-z0-9_]*[ \t\n]*\(/)) {
            start = pos + RSTART - 1; len = RLENGTH
            name = substr(t, start, len); sub(/[ \t\n]*\($/, "", name)
            if (name !~ /^(if|for|while|switch|return|catch|sizeof|decltype|static_cast)$/ \
                && takesSession(args(t, start + len - 1))) session[name] = 1
            pos = start + len
        }
        t = text[f]
        while (match(t, /SurferRef[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(;|=|\{)/)) {
            held = substr(t, RSTART, RLENGTH)
            sub(/^SurferRef[ \t]+/, "", held); sub(/[ \t]*(;|=|\{)$/, "", held)
            member[held] = 1
            t = substr(t, RSTART + RLENGTH)
        }
    }
    for (f in text) {
        if (!isWindow(f)) continue
        t = text[f]
        for (name in session) {
            if (name ~ /^(Run|Plot|Digitise)/ || name == "EngineOf") continue
            pos = 1
            while (match(substr(t, pos), name "[ \t\n]*\\(")) {
                start = pos + RSTART - 1; len = RLENGTH
                before = start > 1 ? substr(t, start - 1, 1) : ""
                # A declaration names the session's type among its parameters; a call
                # hands one in.
                if (before !~ /[A-Za-z0-9_.>]/ && !takesSession(args(t, start + len - 1)))
                    print f ":" lineOf(t, start) ": " name
                pos = start + len
            }
        }
        # Members of the engine called through the session.
        pos = 1
        while (match(substr(t, pos), /(EngineOf[ \t]*\([^()]*\)[ \t]*\.|App[ \t]*\([ \t]*\)[ \t]*\.|[A-Za-z_][A-Za-z0-9_]*[ \t]*->)[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/)) {
            start = pos + RSTART - 1; len = RLENGTH
            call = substr(t, start, len)
            counted = call ~ /^(EngineOf|App)/
            if (!counted && match(call, /^[A-Za-z_][A-Za-z0-9_]*/)) {
                held = substr(call, 1, RLENGTH)
                counted = (held in member) && call !~ /->[ \t]*Running[ \t]*\($/
            }
            if (counted) {
                sub(/[ \t]*\($/, "", call)
                print f ":" lineOf(t, start) ": " call
            }
            pos = start + len
        }
    }
}
AWK

# The calls counted under `dir` (a src/ folder), one "file:line: name" a line.
count_calls() {
    (cd "$1" && find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort |
        xargs awk "$COUNT_AWK" | sort -t: -k1,1 -k2,2n)
}

if [ "$self_test" = 1 ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cp -r "$here/src" "$work/src"
    base="$(count_calls "$work/src" | wc -l)"
    win="$work/src/planes/frmSelfTest.cpp"
    cat > "$work/src/planes/selftest_run.h" <<'CPP'
#include "surfer/connection.h"
void SelfTestHelper(int n, const orv::SurferRef& app);
void RunSelfTest(const orv::SurferRef& app);
CPP
    planted=(
        'CallGridMath(EngineOf(s), g, "C=A-B", a, b, c);'
        'ReadGridGeometry(s, g, 0, false, false);'
        'SelfTestHelper(3, s);'
        'EngineOf(s).GridData({});'
        'App().Documents();'
        'TestSurfer->ActiveDocument();'
        'LocalHelper(s);'
    )
    allowed=(
        'RunSelfTest(s);'
        'PlotGrid(*s, g, 1, o);'
        'DigitiseOccVector(s, opt);'
        'TestSurfer->Running();'
        '// CallGridMath(EngineOf(s), g);'
        'Say("CallGridMath(EngineOf(s))");'
    )
    bad=0
    check_one() {  # $1 the statement, $2 the count expected above the base
        {
            echo '#include "planes/selftest_run.h"'
            echo 'namespace { void LocalHelper(const orv::SurferRef& app) {} }'
            echo 'struct W { orv::SurferRef TestSurfer; void F(); };'
            echo "void W::F() { $1 }"
        } > "$win"
        local n
        n="$(count_calls "$work/src" | wc -l)"
        if [ "$n" -ne $((base + $2)) ]; then
            echo "check-windows self-test: \"$1\" counted $((n - base)) times, expected $2" >&2
            bad=1
        fi
    }
    for s in "${planted[@]}"; do check_one "$s" 1; done
    for s in "${allowed[@]}"; do check_one "$s" 0; done
    [ "$bad" = 0 ] && echo "check-windows self-test: every planted call counted, the allowed ones not"
    exit "$bad"
fi

calls="$(count_calls "$root/src")"
count=0
[ -z "$calls" ] || count="$(printf '%s\n' "$calls" | wc -l)"
if [ "$list" = 1 ] && [ -n "$calls" ]; then printf '%s\n' "$calls"; fi
if [ "$count" -gt "$MAX_ENGINE_CALLS" ]; then
    [ "$list" = 1 ] || printf '%s\n' "$calls"
    echo "check-windows: $count engine calls in window files (at most $MAX_ENGINE_CALLS):" \
         "move the sequence into a Run... function the handler calls"
    exit 1
fi
echo "check-windows: $count engine calls in window files (at most $MAX_ENGINE_CALLS)"
