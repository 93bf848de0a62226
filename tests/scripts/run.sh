#!/usr/bin/env bash
# scripts/run in a temporary home, on a stand-in for the build (VELMORAN_BUILT): the executable
# goes into the program folder, the files an earlier scripts/run left in build/ are copied there
# once and never over what the folder holds, a clean rebuild leaves the data, and the real
# program started by scripts/run keeps its files in the program folder.
#   run.sh VELMORAN-EXECUTABLE
# The checks made of several commands are given as text and evaluated when run.
# shellcheck disable=SC2016,SC2034
set -uo pipefail
real_exe=$(realpath -- "$1")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok - $what"
  else
    echo "FAIL - $what"
    failures=$((failures + 1))
  fi
}

tmp=$(mktemp -d)
running=()
cleanup() {
  local p
  for p in "${running[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf -- "$tmp"
}
trap cleanup EXIT
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/xdg STANDIN_LOG=$tmp/standin.log
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# A source tree holding the scripts; its build/ is where an earlier scripts/run kept the data.
new_tree() {  # new_tree DIR
  mkdir -p "$1/scripts"
  cp "$scripts/run" "$scripts/program-folder" "$1/scripts/"
}
src=$tmp/src build=$tmp/src/build folder=$HOME/VELMORAN
new_tree "$src"

# The files a shop keeps beside the program, and the build's own files around them.
program_files=(main.idx seikyuu1.db seikyuu2.db nyuukin.db kokyaku.idx kokyaku.db set.db
  PRINT.INI SET2.INI KOKYAKU.LST Tanto.LST SEQ.SET seq_cell.ini _set.db 20260301093000_main.idx
  削除20260301093000set.db 伝票.txt ZIP.DIC "PDF/20260301-093000 伝票.pdf" MetaFile/1.WMF)
build_files=(CMakeCache.txt Makefile cmake_install.cmake compile_commands.json libvm_store.a
  velmoran CMakeFiles/velmoran.dir/main.cpp.o vm_store_autogen/mocs_compilation.cpp
  tools/cmake_install.cmake tools/velmoran_screenshots screenshots/payments.png .qt/x stripped/velmoran)
old_build() {  # old_build TAG [BUILD]: build/ as an earlier scripts/run left it, its files marked TAG
  local f b=${2:-$build}
  for f in "${build_files[@]}" "${program_files[@]}"; do
    mkdir -p "$(dirname "$b/$f")"
    printf '%s %s\n' "$1" "$f" >"$b/$f"
  done
}
standin() {  # standin VERSION: the built executable, telling where it runs and what it finds
  mkdir -p "$tmp/built"
  cat >"$tmp/built/velmoran" <<EOF
#!/bin/sh
# version $1
{ echo "exe=\$(readlink -f "\$0")"; echo "pwd=\$(pwd)"; ls -A "\$(dirname "\$0")"; } >"\$STANDIN_LOG"
EOF
  chmod +x "$tmp/built/velmoran"
}
run() {  # run [ARGS...]: scripts/run on the stand-in; its output in $out, its status in $rc
  rm -f "$STANDIN_LOG"
  out=$(VELMORAN_BUILT=${VELMORAN_BUILT:-$tmp/built/velmoran} "$src/scripts/run" "$@" 2>&1)
  rc=$?
  [[ -z $out ]] || printf '%s\n' "$out" | sed 's/^/  | /'
}
listing() { (cd "$1" && find . -mindepth 1 | sort); }
sums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
same_files() {  # same_files DIR1 DIR2 FILE...
  local a=$1 b=$2 f
  shift 2
  for f in "$@"; do cmp -s "$a/$f" "$b/$f" || return 1; done
}
says() { grep -qF -- "$1" <<<"$out"; }
ran_from() { grep -qx "exe=$1/velmoran" "$STANDIN_LOG" && grep -qx "pwd=$1" "$STANDIN_LOG"; }
no_leftovers() { [[ -z $(find "$1" -maxdepth 1 -name '.*') ]]; }
expected() {
  printf '%s\n' ./velmoran ./PDF ./MetaFile "${program_files[@]/#/./}" | sort
}

echo "# data in an old build/ is copied to the program folder once"
old_build old
standin 1
mkdir -p "$folder"
echo "the folder's own" >"$folder/PRINT.INI"
build_before=$(sums "$build")
run
check "scripts/run succeeds" test "$rc" = 0
check "it says it copied build/'s files and left the folder's own" \
  eval 'says "Copied from build/ into the program folder $folder (the originals stay in build/)" && says "Not copied, as $folder has its own: PRINT.INI"'
check "the folder holds the executable and the program's files, none of the build's" \
  test "$(listing "$folder")" = "$(expected)"
check "the copies are the originals" same_files "$build" "$folder" "${program_files[@]:0:7}" "${program_files[@]:8}"
check "the folder's own PRINT.INI is kept" grep -qx "the folder's own" "$folder/PRINT.INI"
check "build/ is left as it was" test "$(sums "$build")" = "$build_before"
check "the executable put there is the one built" cmp -s "$tmp/built/velmoran" "$folder/velmoran"
check "the program ran from the folder and found its data there" \
  eval 'ran_from "$folder" && grep -qx set.db "$STANDIN_LOG" && grep -qx MetaFile "$STANDIN_LOG"'
folder_data=$(sums "$folder" | grep -v ' ./velmoran$')

echo "# never again, never over the folder's files"
echo "changed" >"$build/set.db"
echo "new" >"$build/NEW.LST"
run
check "scripts/run succeeds" test "$rc" = 0
check "it copies nothing" eval '! says Copied'
check "the folder's data is as it was" test "$(sums "$folder" | grep -v ' ./velmoran$')" = "$folder_data"

echo "# a clean rebuild leaves the data"
rm -rf -- "$build"
standin 2
run
check "scripts/run succeeds" test "$rc" = 0
check "the executable is replaced by the new one" cmp -s "$tmp/built/velmoran" "$folder/velmoran"
check "the folder's data is as it was" test "$(sums "$folder" | grep -v ' ./velmoran$')" = "$folder_data"
check "no temporary file is left" no_leftovers "$folder"
check "the new executable ran from the folder" ran_from "$folder"

echo "# a folder named on the command line, relative to where scripts/run is started"
old_build again
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere" || exit 1
run shop
cd "$tmp" || exit 1
check "scripts/run succeeds" test "$rc" = 0
check "the data of build/ is copied there" same_files "$build" "$tmp/elsewhere/shop" "${program_files[@]}"
check "the program ran from there" ran_from "$tmp/elsewhere/shop"
check "the default folder is left as it was" \
  test "$(sums "$folder" | grep -v ' ./velmoran$')" = "$folder_data"

echo "# no program folder inside the source tree"
for inside in "$build" "$src" "$src/scripts/shop"; do
  run "$inside"
  check "$inside: refused, nothing started" eval '((rc != 0)) && [[ ! -e $STANDIN_LOG ]]'
done
check "build/velmoran is left as it was" grep -qx "again velmoran" "$build/velmoran"
check "no folder is made" test ! -e "$src/scripts/shop"

echo "# a copy of the program running from build/ or from the folder"
exec {lock}<"$build"
flock -n "$lock"
run "$tmp/second"
exec {lock}<&-
check "running from build/: refused, nothing copied or started" \
  eval '((rc != 0)) && says "velmoran runs from build/" && [[ ! -e $tmp/second/set.db && ! -e $STANDIN_LOG ]]'
mkdir -p "$tmp/third"
exec {lock}<"$tmp/third"
flock -n "$lock"
run "$tmp/third"
check "running from an empty folder: refused, nothing copied or started" \
  eval '((rc != 0)) && says "velmoran runs from $tmp/third" && [[ ! -e $tmp/third/set.db && ! -e $STANDIN_LOG ]]'
exec {lock}<&-
standin 3
exec {lock}<"$folder"
flock -n "$lock"
run
exec {lock}<&-
check "running from the folder with its data: the executable is replaced and started" \
  eval '((rc == 0)) && cmp -s "$tmp/built/velmoran" "$folder/velmoran" && ran_from "$folder"'

echo "# a copy cut off"
mkdir -p "$tmp/cut/.carry-over" "$tmp/whole/.carry-over"
echo "half" >"$tmp/cut/.carry-over/set.db"
echo "whole" >"$tmp/whole/.carry-over/set.db"
touch "$tmp/whole/.carry-over/.complete"
run "$tmp/cut"
check "a part copy is dropped and the copy made again" \
  eval '((rc == 0)) && same_files "$build" "$tmp/cut" "${program_files[@]}" && no_leftovers "$tmp/cut"'
run "$tmp/whole"
check "a whole copy is moved into place, not made again" \
  eval '((rc == 0)) && grep -qx whole "$tmp/whole/set.db" && [[ ! -e $tmp/whole/main.idx ]] && no_leftovers "$tmp/whole"'

echo "# a SET2.INI whose file panel folder lies in build/"
# A tree whose name holds a 0x5C trail byte (ソ) and a program folder of Japanese name: the value
# is Shift-JIS, the names on disk UTF-8.
sj() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
jsrc=$tmp/ソース開発 jbuild=$tmp/ソース開発/build
new_tree "$jsrc"
old_build dp "$jbuild"
ln -s "$jbuild" "$tmp/link"
mkdir -p "$tmp/elsewhere/帳票"
# The lines around the folder's line: Shift-JIS with 0x5C trail bytes and a lone 0x5C, bytes
# that are no Shift-JIS, a line ending in LF alone and a last line without its end.
{
  sj $'[種別]=2\r\n[NetPath]=\\\\サーバ\\表\r\n'
  printf '\xff\xfe\x81[x]=\x80\r\n'
} >"$tmp/before.ini"
{
  sj $'[掛率]=0.8\n[丸め]=2\r\n'
  printf '[ST7_HINT]=F-3'
} >"$tmp/after.ini"
# name | the folder written | what the carried SET2.INI holds: a folder, "-" for no such line,
# "=" for the line as it was
data_path_cases=(
  "the build folder itself|$jbuild|$tmp/店の帳簿/1"
  "the build folder with a separator after it|$jbuild/|$tmp/店の帳簿/2"
  "a folder of build/ carried over|$jbuild/PDF|$tmp/店の帳簿/3/PDF"
  "a folder of build/ written with 0x5C separators|${jbuild//\//\\}\\MetaFile|$tmp/店の帳簿/4/MetaFile"
  "through a link to build/|$tmp/link/PDF|$tmp/店の帳簿/5/PDF"
  "a folder of build/ not carried over|$jbuild/CMakeFiles|-"
  "a folder gone from build/|$jbuild/gone|-"
  "a program folder with no Shift-JIS name|$jbuild|-|$tmp/店の帳簿😀"
  "a folder outside build/|$tmp/elsewhere/帳票|="
  "a folder relative to where the program runs|PDF|="
)
n=0
for c in "${data_path_cases[@]}"; do
  IFS='|' read -r name value want dest <<<"$c"
  n=$((n + 1))
  dest=${dest:-$tmp/店の帳簿/$n}
  { cat "$tmp/before.ini"; sj "[DATA_PATH]=$value"; printf '\r\n'; cat "$tmp/after.ini"; } >"$jbuild/SET2.INI"
  case $want in
    -) cat "$tmp/before.ini" "$tmp/after.ini" >"$tmp/want.ini" ;;
    =) cp "$jbuild/SET2.INI" "$tmp/want.ini" ;;
    *) { cat "$tmp/before.ini"; sj "[DATA_PATH]=$want"; printf '\r\n'; cat "$tmp/after.ini"; } >"$tmp/want.ini" ;;
  esac
  before=$(sums "$jbuild")
  out=$(VELMORAN_BUILT=$tmp/built/velmoran "$jsrc/scripts/run" "$dest" 2>&1)
  rc=$?
  check "$name: carried over, every other byte as it was" \
    eval '((rc == 0)) && cmp "$tmp/want.ini" "$dest/SET2.INI" && no_leftovers "$dest"'
  check "$name: build/ is left as it was" test "$(sums "$jbuild")" = "$before"
done
cp "$tmp/before.ini" "$jbuild/SET2.INI"
out=$(VELMORAN_BUILT=$tmp/built/velmoran "$jsrc/scripts/run" "$tmp/店の帳簿/none" 2>&1)
rc=$?
check "no folder line: the copy is the original" \
  eval '((rc == 0)) && cmp -s "$jbuild/SET2.INI" "$tmp/店の帳簿/none/SET2.INI"'

echo "# a failed copy of the executable"
before=$(sums "$folder")
VELMORAN_BUILT=$tmp/built run  # a folder: cp fails
rc_dir=$rc
check "fails, and the folder keeps its executable whole" \
  eval '((rc_dir != 0)) && [[ $(sums "$folder") == "$before" ]] && no_leftovers "$folder" && [[ ! -e $STANDIN_LOG ]]'

echo "# the real program, after one that ran from build/"
real=$tmp/real realshop=$tmp/realshop
new_tree "$real"
mkdir -p "$real/build"
cp "$real_exe" "$real/build/velmoran"
holds() {  # holds PID FILE: the process has FILE open
  local fd
  for fd in /proc/"$1"/fd/*; do [[ $(readlink "$fd") == "$2" ]] && return 0; done
  return 1
}
wait_for() {
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}
(cd "$real/build" && exec ./velmoran) >"$tmp/old.out" 2>&1 &
old_pid=$!
running+=("$old_pid")
check "the old program keeps its set.db in build/" wait_for holds "$old_pid" "$real/build/set.db"
kill "$old_pid" && wait "$old_pid" 2>/dev/null
cp "$real/build/set.db" "$tmp/old-set.db"
VELMORAN_BUILT=$real_exe "$real/scripts/run" "$realshop" >"$tmp/new.out" 2>&1 &
new_pid=$!
running+=("$new_pid")
check "the program started by scripts/run holds the copied set.db in its folder" \
  wait_for holds "$new_pid" "$realshop/set.db"
check "and locks its folder" eval '! flock -n "$realshop" true'
check "it works in its folder" test "$(readlink "/proc/$new_pid/cwd")" = "$realshop"
check "the set.db it found is the one build/ held" cmp -s "$tmp/old-set.db" "$realshop/set.db"
check "build/set.db is left alone" cmp -s "$tmp/old-set.db" "$real/build/set.db"
sed 's/^/  | /' "$tmp/new.out"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
