#!/usr/bin/env bash
# Keeps the windows views: a window reads its controls, hands a Run... function its
# StepFeedback, and shows the result; the run, tested without widgets, reaches the engine
# through the session it is handed and writes the result files. Counts, in the window
# files (frm*.cpp and frm*.h of the window folders, and their *_tools.cpp):
#   engine    every call of a function that takes the engine session, that is a SurferRef
#             or an engine::Application& among its parameters, as declared in a header
#             under src/ or in the window file itself, and every member called on a
#             session held by the window (EngineOf(...).X(), or X() on a SurferRef member
#             through ->). Not counted: the Run... functions, the digitising prompts
#             (Digitise...), the plots (Plot...), EngineOf itself, and whether a session
#             runs (Running).
#   global    the global session: a call of App(), and Surfer().app anywhere but on the
#             left of an assignment (attaching).
#   write     result-file writes: Write... functions (called, or declared as the window's
#             own), CopyReplacing, CopyThroughTemporary, AppendThroughTemporary and
#             ReplaceTogether, a file written by hand (an ofstream or AtomicFile made, a
#             picture's save); not a Write... called on the CSV viewer's model (model.),
#             which writes its own results.
#   feedback  a RunFeedback made in the window (an object, a temporary, one made with new
#             or held in a template, or a class of its own derived from it): a window hands
#             its StepFeedback, or a RunFeedbackPart of it, so that Esc, the bar and the
#             stop line work.
# None may remain.
#
#   scripts/check-windows.sh               check src/ of this checkout
#   scripts/check-windows.sh --root DIR    check DIR/src
#   scripts/check-windows.sh --self-test   plant each form in a copy of src/ and make sure
#                                          it is counted and the allowed forms are not
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
root="$here"
self_test=0
while [ $# -gt 0 ]; do
    case "$1" in
        --root) root="$2"; shift 2 ;;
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
    return f ~ /(^|\/)(gridfns|planes|features|convert|pointcloud|csvview)\/(frm[^\/]*\.(cpp|h)|[^\/]*_tools\.cpp)$/
}
function lineOf(t, pos,    pre) {
    pre = substr(t, 1, pos - 1)
    return gsub(/\n/, "", pre) + 1
}
# One line for what is counted at position pos of file f: "file:line: kind: what".
function found(f, t, pos, kind, what) {
    print f ":" lineOf(t, pos) ": " kind ": " what
}
# True when the name at position pos of t is a name of its own (not the end of a longer
# one) and not a member of some other object (after "." or "->").
function ownName(t, pos,    before) {
    before = substr(t, 1, pos - 1)
    return before !~ /[A-Za-z0-9_]$/ && before !~ /(\.|->)[ \t\n]*$/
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
                    found(f, t, start, "engine", name)
                pos = start + len
            }
        }
        # Members of the engine called through the session.
        pos = 1
        while (match(substr(t, pos), /(EngineOf[ \t]*\([^()]*\)[ \t]*\.|[A-Za-z_][A-Za-z0-9_]*[ \t]*->)[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/)) {
            start = pos + RSTART - 1; len = RLENGTH
            call = substr(t, start, len)
            counted = call ~ /^EngineOf/
            # Surfer().app is the global session, counted as such below.
            if (substr(t, 1, start - 1) ~ /Surfer[ \t\n]*\([ \t\n]*\)[ \t\n]*\.[ \t\n]*$/) {
                pos = start + len
                continue
            }
            if (!counted && match(call, /^[A-Za-z_][A-Za-z0-9_]*/)) {
                held = substr(call, 1, RLENGTH)
                counted = (held in member) && call !~ /->[ \t]*Running[ \t]*\($/
            }
            if (counted) {
                sub(/[ \t]*\($/, "", call)
                found(f, t, start, "engine", call)
            }
            pos = start + len
        }
        # The global session: App(), and Surfer().app other than set by an attach.
        pos = 1
        while (match(substr(t, pos), /App[ \t\n]*\([ \t\n]*\)/)) {
            start = pos + RSTART - 1; len = RLENGTH
            if (ownName(t, start)) found(f, t, start, "global", "App()")
            pos = start + len
        }
        pos = 1
        while (match(substr(t, pos), /Surfer[ \t\n]*\([ \t\n]*\)[ \t\n]*\.[ \t\n]*app([^A-Za-z0-9_]|$)/)) {
            start = pos + RSTART - 1; len = RLENGTH
            if (ownName(t, start) && substr(t, start + len - 1) !~ /^[ \t\n]*=[^=]/)
                found(f, t, start, "global", "Surfer().app")
            pos = start + len
        }
        # Result-file writes, called or declared as the window's own; a Write... called on
        # the CSV viewer's model is the model's.
        pos = 1
        while (match(substr(t, pos), /(Write[A-Za-z0-9_]*|CopyReplacing|CopyThroughTemporary|AppendThroughTemporary|ReplaceTogether)[ \t\n]*\(/)) {
            start = pos + RSTART - 1; len = RLENGTH
            name = substr(t, start, len); sub(/[ \t\n]*\($/, "", name)
            before = substr(t, 1, start - 1)
            if (before !~ /[A-Za-z0-9_]$/ && before !~ /(^|[^A-Za-z0-9_])model[ \t\n]*(\.|->)[ \t\n]*$/)
                found(f, t, start, "write", name)
            pos = start + len
        }
        # A file written by hand: a stream or an atomic file opened, a picture saved.
        pos = 1
        while (match(substr(t, pos), /(ofstream|AtomicFile)([ \t\n]+[A-Za-z_][A-Za-z0-9_]*|[ \t\n]*[({])|(\.|->)[ \t\n]*save[ \t\n]*\(/)) {
            start = pos + RSTART - 1; len = RLENGTH
            name = substr(t, start, len)
            sub(/[ \t\n]*[({]$/, "", name); sub(/[ \t\n]+[A-Za-z0-9_]*$/, "", name)
            sub(/^(\.|->)[ \t\n]*/, "", name)
            if (name == "save" || substr(t, start - 1, 1) !~ /[A-Za-z0-9_]/)
                found(f, t, start, "write", name)
            pos = start + len
        }
        # A RunFeedback of the window's own: an object or a temporary of the type, one
        # made by new or held in a template, or a class derived from it.
        pos = 1
        while (match(substr(t, pos), /RunFeedback([ \t\n]+[A-Za-z_][A-Za-z0-9_]*|[ \t\n]*[({;>,])/)) {
            start = pos + RSTART - 1; len = RLENGTH
            m = substr(t, start, len)
            before = substr(t, 1, start - 1)
            made = m ~ /[({]$/ || (m ~ /[A-Za-z0-9_]$/ && m !~ /[ \t\n](const|volatile)$/) ||
                   (m ~ /;$/ && before ~ /(^|[^A-Za-z0-9_])new[ \t\n]+(orv::)?$/) ||
                   (m ~ /[>,]$/ && before ~ /<[ \t\n]*(orv::)?$/)
            if (made && before !~ /[A-Za-z0-9_]$/ && before !~ /(^|[^A-Za-z0-9_])class[ \t\n]+$/)
                found(f, t, start, "feedback", "RunFeedback")
            pos = start + len
        }
    }
}
AWK

# What is counted under `dir` (a src/ folder), one "file:line: kind: what" a line; with
# `headers-and` FILE..., in every header and the files named only.
count_calls() {
    local dir="$1"
    shift
    (cd "$dir" && if [ "${1:-}" = headers-and ]; then
        shift
        { find . -name '*.h' | sed 's|^\./||'; printf '%s\n' "$@"; } | sort -u
    else
        find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort
    fi | xargs awk "$COUNT_AWK" | sort -t: -k1,1 -k2,2n)
}

if [ "$self_test" = 1 ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cp -r "$here/src" "$work/src"
    # The headers (where the session's functions are declared) and the planted file.
    planted="planes/frmSelfTest.cpp"
    : > "$work/src/$planted"
    base="$(count_calls "$work/src" headers-and "$planted")"
    cat > "$work/src/planes/selftest_run.h" <<'CPP'
#include "surfer/connection.h"
void SelfTestHelper(int n, const orv::SurferRef& app);
void RunSelfTest(const orv::SurferRef& app);
CPP
    # "where|kind|code": the code goes in the body of a window's member (cpp) or in a
    # window's header (h); kind is what it must be counted as, "-" for not at all.
    cases=(
        'cpp|engine|CallGridMath(EngineOf(s), g, "C=A-B", a, b, c);'
        'cpp|engine|ReadGridGeometry(s, g, 0, false, false);'
        'cpp|engine|SelfTestHelper(3, s);'
        'cpp|engine|EngineOf(s).GridData({});'
        'cpp|engine|TestSurfer->ActiveDocument();'
        'cpp|engine|LocalHelper(s);'
        'cpp|global|App().Documents();'
        'cpp|global|engine::Application& a = orv::App();'
        'cpp|global|Surfer().app->Documents();'
        'cpp|global|PlotGrid(*Surfer().app, g, 1, o);'
        'cpp|global|if (Surfer().app == nullptr) return;'
        'cpp|write|WriteToothCSV(p, rows);'
        'cpp|write|orv::WriteTextFile(p, "x");'
        'cpp|write|CopyReplacing(a, b);'
        'cpp|write|CopyThroughTemporary(a, b);'
        'cpp|write|AppendThroughTemporary(p, line);'
        'cpp|write|ReplaceTogether(staged);'
        'cpp|write|store.WriteToothCSV(p);'
        'cpp|write|this->WriteOwnTable();'
        'cpp|write|std::ofstream out(p, std::ios::binary);'
        'cpp|write|AtomicFile file(p);'
        'cpp|write|picture.save(QStr(p), "BMP");'
        'h|write|struct H { void WriteOwnTable(const std::string& path); };'
        'cpp|feedback|RunFeedback feedback;'
        'cpp|feedback|orv::RunFeedback f("Convert");'
        'cpp|feedback|RunEnamelOutline(s, o, RunFeedback{});'
        'cpp|feedback|auto f = std::make_unique<RunFeedback>();'
        'cpp|feedback|auto* f = new RunFeedback;'
        'cpp|feedback|struct Own : public RunFeedback {};'
        'h|feedback|struct H { orv::RunFeedback feedback_; };'
        'cpp|-|RunSelfTest(s);'
        'cpp|-|PlotGrid(*s, g, 1, o);'
        'cpp|-|DigitiseOccVector(s, opt);'
        'cpp|-|TestSurfer->Running();'
        'cpp|-|// CallGridMath(EngineOf(s), g); App(); WriteToothCSV(p); RunFeedback f;'
        'cpp|-|Say("CallGridMath(EngineOf(s)) App() CopyReplacing(a, b) RunFeedback f;");'
        'cpp|-|Surfer().app = AttachSurfer(true);'
        'cpp|-|const bool v6 = Surfer().version == "SurferV6";'
        'cpp|-|SurferApp();'
        'cpp|-|model.WritePatchCountTables(run, true, at, feedback);'
        'cpp|-|feedback.Wrote(p); WrittenNote(p); OnWrite(p); std::ifstream in(p);'
        'cpp|-|StepFeedback progress(stepStatus, "Calculate"); RunFeedbackPart file(progress);'
        'cpp|-|std::function<void(RunFeedback&)> body; const RunFeedback& f = progress;'
        'cpp|-|RunFeedback const& g = progress; bool c = progress.RunFeedback::Cancelled();'
        'h|-|class RunFeedback; struct H { RunFeedback* feedback_ = nullptr; RunFeedback& Feedback(); };'
    )
    bad=0
    for c in "${cases[@]}"; do
        where="${c%%|*}"; rest="${c#*|}"; kind="${rest%%|*}"; code="${rest#*|}"
        : > "$work/src/$planted"
        rm -f "$work/src/planes/frmSelfTest.h"
        if [ "$where" = h ]; then
            printf '#pragma once\n%s\n' "$code" > "$work/src/planes/frmSelfTest.h"
        else
            {
                echo '#include "planes/selftest_run.h"'
                echo 'namespace { void LocalHelper(const orv::SurferRef& app) {} }'
                echo 'struct W { orv::SurferRef TestSurfer; void F(); };'
                echo "void W::F() { $code }"
            } > "$work/src/$planted"
        fi
        added="$(count_calls "$work/src" headers-and "$planted" | diff <(printf '%s\n' "$base") - | sed -n 's/^> //p' || true)"
        want=1
        [ "$kind" = - ] && want=0
        got=0
        [ -z "$added" ] || got="$(printf '%s\n' "$added" | wc -l)"
        if [ "$got" -ne "$want" ] || { [ "$want" = 1 ] && [[ "$added" != *": $kind: "* ]]; }; then
            echo "check-windows self-test: \"$code\" (in a window's $where file): expected" \
                 "$([ "$want" = 1 ] && echo "once as $kind" || echo "nothing"), counted" \
                 "$([ -n "$added" ] && echo "$added" || echo "nothing")" >&2
            bad=1
        fi
    done
    [ "$bad" = 0 ] && echo "check-windows self-test: ${#cases[@]} forms, each planted one counted as its kind, the allowed ones not"
    exit "$bad"
fi

found="$(count_calls "$root/src")"
if [ -z "$found" ]; then
    echo "check-windows: nothing in window files reaches the engine, the global session, a result file or a RunFeedback of its own"
    exit 0
fi
printf '%s\n' "$found"
kinds() { printf '%s\n' "$found" | awk -F': ' '{ n[$2]++ } END { for (k in n) printf "%s%d %s", (s++ ? ", " : ""), n[k], k; print "" }'; }
echo "check-windows: in window files, $(kinds)." \
     "Move engine calls and writes into a Run... function the handler calls with its" \
     "StepFeedback (or a RunFeedbackPart of it); runs take their session as an argument"
exit 1
