#!/usr/bin/env bash
# Checks that every #include under src/ points the way the layers allow:
#
#   app -> windows (gridfns planes features convert pointcloud csvview) -> shell
#   windows -> surfer -> engine/automation -> engine core (engine/grid data gridding ops)
#   engine/ui and engine/plot -> engine/automation and the engine core
#   everything -> shared, platform
#
# The Qt-free folders (platform/core, shared, texture, the engine core, pointcloud/core,
# convert/core, csvview/core) include no Qt header and nothing that does; nothing in
# engine/ includes a window of the toolkit. A folder the table below does not know is an
# error, so that a new folder gets its place in the layers when it is made. csvview/core may
# use the texture analyses, convert/core the point-cloud core.
# No window reads or drives another: a window's header (frm*.h) is included only in its
# own folder and by app/, which makes the windows and hands them what they share (the
# plot choices: surfer/plotsettings.h).
# Includes of our own files are named from src/, in quotes or angle brackets: a path
# through "./" or "../" is refused, so that no include slips past the table.
#
#   scripts/check-layers.sh              check src/ of this checkout
#   scripts/check-layers.sh --root DIR   check DIR/src
#   scripts/check-layers.sh --self-test  plant wrong includes in a copy of src/ and make
#                                        sure each one is caught (and the copy passes)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"

# Which layer a path under src/ belongs to ("" when the table does not know it).
# The subsystems may use each other's plain parts, never each other's windows.
read -r -d '' UNIT_AWK <<'EOF' || true
function unit(p,    a, n) {
    n = split(p, a, "/")
    if (n < 2) return ""
    if (a[1] == "platform") return (n > 2 && a[2] == "core") ? "platform/core" : "platform"
    if (a[1] == "engine") {
        if (n < 3) return ""
        if (a[2] ~ /^(grid|data|gridding|ops)$/) return "engine/core"
        if (a[2] ~ /^(automation|plot|ui)$/) return "engine/" a[2]
        return ""
    }
    if (a[1] == "pointcloud" && n > 2 && a[2] == "core") return "pointcloud/core"
    if (a[1] == "convert" && n > 2 && a[2] == "core") return "convert/core"
    if (a[1] == "csvview" && n > 2 && a[2] == "core") return "csvview/core"
    if (a[1] ~ /^(gridfns|planes|features|convert|pointcloud|csvview)$/) return "windows"
    if (a[1] ~ /^(app|shell|surfer|shared|texture)$/) return a[1]
    return ""
}
# What each layer may include.
function allowed(from, to) {
    if (from == "app") return 1
    if (to == from) return 1
    if (from == "platform/core") return 0
    if (to == "platform/core" || to == "shared") return from != "platform/core"
    if (from == "convert/core") return to == "pointcloud/core"
    if (from == "csvview/core") return to == "texture"
    if (from ~ /^(shared|texture|engine\/core|pointcloud\/core)$/) return 0
    if (from == "platform") return 0
    if (to == "platform") return 1
    if (from == "engine/automation") return to == "engine/core"
    if (from == "engine/plot") return to ~ /^engine\/(core|automation)$/
    if (from == "engine/ui") return to ~ /^engine\/(core|automation|plot)$/
    if (from == "surfer") return to == "engine/automation"
    if (from == "shell") return to == "surfer"
    if (from == "windows") return to ~ /^(shell|surfer|engine\/automation|texture|pointcloud\/core|convert\/core|csvview\/core)$/
    return 0
}
function qtfree(u) { return u ~ /^(platform\/core|shared|texture|engine\/core|pointcloud\/core|convert\/core|csvview\/core)$/ }
EOF

check() {
    local src="$1" bad=0
    [ -d "$src" ] || { echo "check-layers: no folder $src" >&2; return 2; }
    # Every source file sits in a folder the table knows.
    (cd "$src" && find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sed 's|^\./||') |
        awk -v src="$src" "$UNIT_AWK"'
        unit($0) == "" { printf "%s/%s: the folder has no place in the layers (scripts/check-layers.sh)\n", src, $0; bad++ }
        END { exit bad ? 1 : 0 }' || bad=1
    # Every include line (file:line:text) points where its layer may look.
    (cd "$src" && grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' . || true) |
        awk -v src="$src" -v tops="$(cd "$src" && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | tr '\n' ' ')" "$UNIT_AWK"'
        BEGIN { n = split(tops, t, " "); for (i = 1; i <= n; i++) ours[t[i]] = 1 }
        {
            # ./dir/file.cpp:12:#include "x/y.h"
            line = $0
            file = substr(line, 3)
            sub(/:.*/, "", file)
            rest = substr(line, length(file) + 4)
            lineno = rest; sub(/:.*/, "", lineno)
            text = substr(rest, length(lineno) + 2)
            from = unit(file)
            if (from == "") next      # reported above
            if (match(text, /<[^>]*>/)) {
                inc = substr(text, RSTART + 1, RLENGTH - 2)
                if (qtfree(from) && inc ~ /^Q[A-Za-z0-9_]*(\/|$)/) {
                    printf "%s/%s:%s: %s is Qt-free but includes <%s>\n", src, file, lineno, from, inc
                    bad++
                    next
                }
                if (inc ~ /(^|\/)\.(\/|$)/) {
                    printf "%s/%s:%s: include <%s> goes through \"./\"; name it from src/\n", src, file, lineno, inc
                    bad++; next
                }
                # <dir/...> naming a folder of src/ is one of ours (the include paths
                # find it): held to the same rules as "dir/...".
                top = inc; sub(/\/.*/, "", top)
                if (inc !~ /\// || !(top in ours)) next
            } else if (match(text, /"[^"]*"/)) {
                inc = substr(text, RSTART + 1, RLENGTH - 2)
            } else next
            if (inc ~ /(^|\/)\.(\/|$)/) {
                printf "%s/%s:%s: include \"%s\" goes through \"./\"; name it from src/\n", src, file, lineno, inc
                bad++; next
            }
            if (inc ~ /(^|\/)\.\.(\/|$)/) {
                printf "%s/%s:%s: include \"%s\" climbs out of its folder; name it from src/\n", src, file, lineno, inc
                bad++; next
            }
            if (inc !~ /\//) next          # a file beside the includer
            to = unit(inc)
            if (to == "") {
                printf "%s/%s:%s: \"%s\" is in no known layer\n", src, file, lineno, inc
                bad++; next
            }
            if (!allowed(from, to)) {
                printf "%s/%s:%s: %s may not include \"%s\" (%s)\n", src, file, lineno, from, inc, to
                bad++; next
            }
            # A window header from another folder: only app/ knows every window.
            incdir = inc; sub(/\/[^\/]*$/, "", incdir)
            filedir = file; sub(/\/[^\/]*$/, "", filedir)
            if (from != "app" && inc ~ /(^|\/)frm[^\/]*\.h$/ && incdir != filedir) {
                printf "%s/%s:%s: includes another window'"'"'s header \"%s\"; share through an object app/ hands both\n", src, file, lineno, inc
                bad++
            }
        }
        END { exit bad ? 1 : 0 }' || bad=1
    if [ "$bad" -ne 0 ]; then
        echo "check-layers: includes against the layers (the table at the top of scripts/check-layers.sh)"
        return 1
    fi
}

self_test() {
    local tmp
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' RETURN
    cp -r "$here/src" "$tmp/src"
    if ! check "$tmp/src" >"$tmp/out" 2>&1; then
        cat "$tmp/out"
        echo "self-test: the unchanged sources do not pass" >&2
        return 1
    fi
    # folder|include line planted in a new file there|why it is wrong
    local cases=(
        'engine/grid|#include <QString>|Qt in the engine core'
        'texture|#include <QtCore/QVector>|Qt in the texture analyses'
        'shared|#include "engine/grid/grid.h"|shared reaching up into the engine'
        'shared|#include "platform/modal.h"|shared using the Qt platform (message boxes)'
        'platform/core|#include "shared/files.h"|platform/core is the bottom'
        'engine/data|#include "engine/automation/application.h"|the core reaching the automation'
        'engine/automation|#include "engine/ui/enginewindow.h"|the automation including its window'
        'engine/ui|#include "shell/controls.h"|the engine including a toolkit window'
        'surfer|#include "engine/data/datafile.h"|the client going round the automation'
        'surfer|#include "engine/ui/enginewindow.h"|the client reaching the engine window'
        'shell|#include "app/toolwindows.h"|shell reaching up to the main window'
        'shell|#include "planes/frmPlaneFit.h"|shell reaching up to a tool window'
        'gridfns|#include "engine/ops/slice.h"|a window going round the automation'
        'gridfns|#include <engine/ops/slice.h>|the same in angle brackets'
        'engine/grid|#include <shared/../engine/ui/mapview.h>|an angle-bracket climb'
        'csvview|#include "app/frmStartup.h"|a window including the main window'
        'planes|#include "gridfns/frmSurfFns.h"|a window including another window'
        'pointcloud|#include <gridfns/frmSurfFns.h>|the same in angle brackets'
        'gridfns|#include "shell/frmDefDir.h"|a window including a shell dialog window'
        'csvview/core|#include <QString>|Qt in the CSV viewer core'
        'csvview/core|#include "shell/controls.h"|the CSV viewer core using window controls'
        'csvview/core|#include "csvview/frmCSVView.h"|the CSV viewer core including its window'
        'surfer|#include "../engine/data/datafile.h"|a relative climb'
        'gridfns|#include <./engine/ops/slice.h>|a dot-slash in angle brackets, past the layers'
        'gridfns|#include <./gridfns/gridops.h>|a dot-slash in angle brackets, within the layer'
        'gridfns|#include <gridfns/./gridops.h>|a dot-slash inside the path'
        'gridfns|#include "./gridops.h"|a dot-slash in quotes'
        'nosuchlayer|#include "shared/files.h"|a folder with no place in the layers'
        'convert/core|#include <QString>|Qt in the conversions core'
        'convert/core|#include "surfer/enginecalls.h"|the conversions core calling the engine'
        'convert/core|#include "convert/frmConversion.h"|the conversions core including its window'
    )
    local c dir inc why failed=0
    for c in "${cases[@]}"; do
        IFS='|' read -r dir inc why <<<"$c"
        mkdir -p "$tmp/src/$dir"
        printf '%s\n' "$inc" >"$tmp/src/$dir/planted_include.cpp"
        if check "$tmp/src" >"$tmp/out" 2>&1; then
            echo "self-test: not caught: $why ($dir: $inc)" >&2
            failed=1
        elif ! grep -q "$dir/planted_include.cpp" "$tmp/out"; then
            echo "self-test: caught, but the message does not name the file: $why" >&2
            cat "$tmp/out" >&2
            failed=1
        fi
        rm -f "$tmp/src/$dir/planted_include.cpp"
        rmdir "$tmp/src/$dir" 2>/dev/null || true
    done
    # Includes the layers allow stay allowed.
    local fine=(
        'app|#include "engine/ui/enginewindow.h"'
        'planes|#include "surfer/plotsettings.h"'
        'gridfns|#include "gridfns/frmSurfFns.h"'
        'app|#include "gridfns/frmSurfFns.h"'
        'csvview|#include "csvview/frmCSVView_parts.h"'
        'csvview|#include "texture/contour.h"'
        'csvview|#include "csvview/core/csvgrid.h"'
        'csvview/core|#include "texture/matrix.h"'
        'features|#include "engine/automation/application.h"'
        'engine/ui|#include "engine/grid/grid.h"'
        'shell|#include "surfer/connection.h"'
        'texture|#include "platform/core/errors.h"'
        'surfer|#include <QWidget>'
        'planes|#include <engine/automation/application.h>'
        'shared|#include <vector>'
        'convert|#include "convert/core/picza.h"'
        'convert/core|#include "pointcloud/core/pointfile.h"'
    )
    for c in "${fine[@]}"; do
        IFS='|' read -r dir inc <<<"$c"
        printf '%s\n' "$inc" >"$tmp/src/$dir/planted_include.cpp"
        if ! check "$tmp/src" >"$tmp/out" 2>&1; then
            echo "self-test: refused an allowed include ($dir: $inc)" >&2
            cat "$tmp/out" >&2
            failed=1
        fi
        rm -f "$tmp/src/$dir/planted_include.cpp"
    done
    if [ "$failed" -ne 0 ]; then return 1; fi
    echo "check-layers self-test: ${#cases[@]} wrong includes caught, ${#fine[@]} allowed ones kept"
}

case "${1:-}" in
    --self-test) self_test ;;
    --root) check "$2/src" && echo "check-layers: includes follow the layers" ;;
    "") check "$here/src" && echo "check-layers: includes follow the layers" ;;
    *) echo "usage: $0 [--root DIR | --self-test]" >&2; exit 2 ;;
esac
