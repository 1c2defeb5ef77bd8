#!/usr/bin/env bash
# Checks the code against the naming rule of README.md's source guide
# ("Names: ..."): clang-tidy's readability-identifier-naming check, set up in
# .clang-tidy (and in the .clang-tidy of each folder that adds an exception),
# over every file that the Linux and the Windows builds compile.
#
#   scripts/naming.sh                 prints every name that does not follow
#                                     the rule, exits 1 when there is one
#   scripts/naming.sh --fix           renames each such declaration and every
#                                     use of it, in place
#   --only REGEX                      only the names declared in a file whose
#                                     path (from the top of the tree) matches
#                                     REGEX (Python), e.g. '^roster/'
#   --build DIR                       only the files of the build in DIR (its
#                                     compile_commands.json); the test suite
#                                     checks its own build this way
#
# Without --build it checks two builds of its own, configured when missing:
# build-naming (Linux, clang, with the benchmarks and fuzz targets; only the
# generated sources are made) and build-naming-windows (MinGW-w64, parsed by
# clang for the x86_64-w64-mingw32 target with MinGW's headers). A file of
# both is checked on both, so code under #if for one system is seen too.
# Needs clang-tidy (run-clang-tidy, clang-apply-replacements) and python3-yaml.
#
# A new name can meet one already in use (a type or a function of the same
# scope, a Windows API function that a member now hides): build both systems
# after --fix; the compiler names each such clash, settled by hand. One
# directory at a time (--only) keeps each rename's commit its own.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fix=0
only=''
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=1 ;;
    --only) only="$2"; shift ;;
    --build) builds+=("$(cd "$2" && pwd)"); shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "naming.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

jobs=${NAMING_JOBS:-4}
mingw=/usr/x86_64-w64-mingw32
mingw_cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ 2>/dev/null | sort -V | tail -1 || true)

if [ ${#builds[@]} -eq 0 ]; then
  linux=$repo/build-naming
  if [ ! -f "$linux/compile_commands.json" ]; then
    cmake -S "$repo" -B "$linux" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DMONEDIT_FUZZ=ON -DMONEDIT_BENCH=ON -DMONEDIT_TESTS=ON >/dev/null
  fi
  # The sources that the build generates (moc's, included by the Qt tests).
  autogen=$(ninja -C "$linux" -t targets all | grep -oE '^[A-Za-z0-9_]+_autogen:' | tr -d : | sort -u)
  # shellcheck disable=SC2086
  if ! ninja -C "$linux" -j "$jobs" $autogen >"$linux/naming-autogen.log" 2>&1; then
    grep -E -A3 'error|FAILED' "$linux/naming-autogen.log" >&2
    echo "naming.sh: the generated sources of $linux could not be made (it must compile)" >&2
    exit 2
  fi
  builds+=("$linux")
  windows=$repo/build-naming-windows
  if [ -n "$mingw_cxx" ]; then
    if [ ! -f "$windows/compile_commands.json" ]; then
      # Nothing is built there: the painted pictures are never read.
      cmake -S "$repo" -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
        -DMONEDIT_TESTS=ON -DMONEDIT_ART_DIR="$linux/art/pictures" >/dev/null
    fi
    builds+=("$windows")
  else
    echo "naming.sh: no MinGW-w64 (g++-mingw-w64-x86-64-posix): the Windows files are not checked" >&2
  fi
fi

# The tree's own files: everything but the build trees and the layering
# check's probes, which are meant not to compile. Headers are seen through
# the include roots' links (build*/include/LIBRARY/FOLDER -> FOLDER).
folders=$(cd "$repo" && find . -mindepth 1 -maxdepth 1 -type d ! -name 'build*' ! -name '.*' -printf '%f\n' | sort | paste -sd'|')
header_filter="^$repo/(build[^/]*/include/[^/]+/)?($folders)/"
files="^$repo/(?!build|tests/layering/)"
# Clang takes the stack guard's handlers for wrong where MinGW's headers
# declare them first: that file is renamed by hand.
windows_files="^$repo/(?!build|tests/layering/|cmake/windows/StackGuard\.cpp)"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
n=0
for build in "${builds[@]}"; do
  extra=()
  these=$files
  if grep -q 'mingw32' "$build/compile_commands.json"; then
    extra=(-extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++
           "-extra-arg=-isystem$mingw_cxx" "-extra-arg=-isystem$mingw_cxx/x86_64-w64-mingw32"
           "-extra-arg=-isystem$mingw_cxx/backward" "-extra-arg=-isystem$mingw/include")
    these=$windows_files
  fi
  n=$((n + 1))
  # One compile command for each file: clang-tidy runs a file once for each
  # of its commands, and where two of them reach a header by different paths
  # (an include root's link, the tree itself) it takes the same renames for
  # overlapping ones and drops them all.
  mkdir -p "$out/db-$n"
  python3 - "$build/compile_commands.json" "$out/db-$n/compile_commands.json" <<'PY'
import json, sys
seen, kept = set(), []
for entry in json.load(open(sys.argv[1])):
    if entry['file'] not in seen:
        seen.add(entry['file'])
        kept.append(entry)
json.dump(kept, open(sys.argv[2], 'w'), indent=0)
PY
  if ! run-clang-tidy -p "$out/db-$n" -j "$jobs" -quiet "${extra[@]}" -header-filter="$header_filter" \
      -export-fixes "$out/fixes-$n.yaml" "$these" >"$out/log-$n.txt" 2>&1; then
    # Findings alone do not fail it; a file that does not compile does.
    if grep -q 'error:' "$out/log-$n.txt"; then
      sed 's/\x1b\[[0-9;]*m//g' "$out/log-$n.txt" | grep -B2 -A6 'error:' >&2
      echo "naming.sh: clang-tidy could not read every file of $build" >&2
      exit 2
    fi
  fi
done

# One list of findings from both builds, each once; with --only, those
# declared where REGEX says.
status=0
python3 - "$repo" "$out" "$fix" "$only" <<'EOF' || status=$?
import glob, os, re, sys, yaml
repo, out, fix, only = sys.argv[1], sys.argv[2], sys.argv[3] == '1', sys.argv[4]
seen, kept, apply, stuck = set(), [], [], set()
for name in sorted(glob.glob(os.path.join(out, 'fixes-*.yaml'))):
    with open(name) as f:
        doc = yaml.safe_load(f) or {}
    for d in doc.get('Diagnostics') or []:
        m = d['DiagnosticMessage']
        if not m.get('FilePath'):
            continue
        path = os.path.relpath(os.path.realpath(m['FilePath']), repo)
        if path.startswith('..') or (only and not re.search(only, path)):
            continue
        # The same name as another build or file saw it: the uses that
        # each saw all go (clang-apply-replacements makes each change once).
        for r in m.get('Replacements') or []:
            r['FilePath'] = os.path.realpath(r['FilePath'])
        apply.append(d)
        # A name that one file or build cannot take (a macro of that name
        # there, say MinGW's stat), or whose renames there clash, is renamed
        # nowhere.
        if 'cannot be fixed' in m['Message'] or any(
                'overlaps with another fix' in note['Message'] for note in d.get('Notes') or []):
            stuck.add((path, m['FileOffset']))
        key = (path, m['FileOffset'], m['Message'])
        if key not in seen:
            seen.add(key)
            kept.append((key, d))
def line_col(path, offset):
    with open(os.path.join(repo, path), 'rb') as f:
        head = f.read(offset)
    return head.count(b'\n') + 1, offset - (head.rfind(b'\n') + 1) + 1
for (path, offset, message), d in sorted(kept, key=lambda k: k[0]):
    if (path, offset) in stuck and 'cannot be fixed' not in message:
        continue
    line, col = line_col(path, offset)
    print(f'{path}:{line}:{col}: {message}')
if fix:
    os.makedirs(os.path.join(out, 'apply'), exist_ok=True)
    with open(os.path.join(out, 'apply', 'fixes.yaml'), 'w') as f:
        yaml.safe_dump({'MainSourceFile': '', 'Diagnostics': [
            d for d in apply
            if (os.path.relpath(os.path.realpath(d['DiagnosticMessage']['FilePath']), repo),
                d['DiagnosticMessage']['FileOffset']) not in stuck]}, f)
print(f'{len(kept)} names do not follow the naming rule' if kept else 'Every name follows the naming rule',
      file=sys.stderr)
sys.exit(1 if kept and not fix else 0)
EOF
if [ "$fix" = 1 ] && [ -f "$out/apply/fixes.yaml" ]; then
  clang-apply-replacements "$out/apply"
fi
exit $status
