#!/usr/bin/env bash
# readme_paths.sh ROOT [FILE...]: every command and path that the documents
# name in backticks or code blocks exists in the tree at ROOT: folders and
# files are there (a script or CI entry is executable), benchmark, fuzz
# target, test program and end-to-end test names are declared in the CMake
# files, and each ZANT_ switch is used somewhere outside the documents.
# FILEs are relative to ROOT (default: README.md, CONTRIBUTING.md and docs/).
# Names with a placeholder (`<target>`) or a shell variable, and paths in a
# build folder, are not checked.
# readme_paths.sh --self-test: runs the checks over a small tree of its own
# and fails unless each kind of fault in a document is reported.
# Starts no program, so it needs no display and no common.sh.
set -uo pipefail

# The code spans of a markdown file, one a line: the inline `...` spans
# outside code blocks and every line inside one (comments after # dropped).
code_spans() {
  awk '
    /^```/ { block = !block; next }
    block { sub(/[ \t]#.*/, ""); print; next }
    {
      line = $0
      while (match(line, /`[^`]+`/)) {
        print substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

# The names the tree declares, one a line, read once per check: the
# ZANT_ names used outside the documents, and the benchmarks, fuzz targets,
# test programs and end-to-end tests of the CMake files.
read_declared() {
  local root=$1
  switches=$(grep -rhoE --exclude='*.md' --exclude-dir=.git --exclude-dir='build*' --exclude-dir=corpus \
               'ZANT_[A-Z0-9_]*[A-Z0-9]' "$root" | sort -u)
  benchmarks=$(sed -n 's/.*zant_benchmark( *\([a-z0-9_]*\).*/\1/p' "$root/bench/CMakeLists.txt" 2>/dev/null)
  # The fuzz targets, and the fuzz folder's own tests (fuzz.NAME).
  fuzz_targets=$(sed -n -e 's/.*zant_fuzz_target( *\([a-z0-9_]*\).*/\1/p' \
                     -e 's/.*add_test(NAME fuzz\.\([a-z0-9_]*\).*/\1/p' "$root/fuzz/CMakeLists.txt" 2>/dev/null)
  test_programs=$(find "$root/tests" -name CMakeLists.txt -exec sed -n 's/.*zant_test( *\([a-z0-9_]*\).*/\1/p' {} + 2>/dev/null)
  e2e_tests=$(sed -n 's/.*NAME \(e2e\.[a-z0-9_]*\).*/\1/p' "$root/tests/e2e/CMakeLists.txt" 2>/dev/null)
}

# in_list NAME LIST: NAME is a line of LIST.
in_list() { [[ $'\n'$2$'\n' == *$'\n'"$1"$'\n'* ]]; }

# check_word ROOT DOC WORD: adds a line to $faults for each fault of one word.
check_word() {
  local root=$1 doc=$2 word=$3 name path first
  # Switches: each ZANT_ name in the word is used by the sources or the build.
  local rest=$word
  while [[ $rest =~ ZANT_[A-Z0-9_]*[A-Z0-9] ]]; do
    name=${BASH_REMATCH[0]}
    rest=${rest#*"$name"}
    in_list "$name" "$switches" || faults+="$doc: switch $name is used nowhere in the tree"$'\n'
  done
  [[ $word == *'<'* || $word == *'>'* || $word == *'*'* || $word == *'..'* ]] && return
  case $word in
    bench_[a-z0-9_]*)
      name=${word%%[^a-z0-9_]*}
      in_list "$name" "$benchmarks" || faults+="$doc: benchmark $name is not declared"$'\n'
      return ;;
    fuzz.[a-z0-9_]* | fuzz_[a-z0-9_]*)
      name=${word#fuzz?}
      name=${name%%[^a-z0-9_]*}
      in_list "$name" "$fuzz_targets" || faults+="$doc: fuzz target $name is not declared"$'\n'
      return ;;
    test_[a-z0-9_]*)
      name=${word%%[^a-z0-9_]*}
      [ "$name" = "$word" ] || return
      in_list "$name" "$test_programs" || faults+="$doc: test program $name is not declared"$'\n'
      return ;;
    e2e.[a-z0-9_]*)
      name=${word%%[^a-z0-9_.]*}
      in_list "$name" "$e2e_tests" || faults+="$doc: end-to-end test $name is not registered"$'\n'
      return ;;
  esac
  # Paths: a word with a slash, in the tree or below the include root lib/;
  # the build's folders, the game's Data/ and absolute paths are outside.
  [[ $word == */* && $word != /* && $word != ~* && $word != *::* ]] || return
  path=${word%/}
  first=${path%%/*}
  case $first in build | build-* | Data | . | '') return ;; esac
  [ ! -e "$root/$path" ] && [ -e "$root/lib/$path" ] && path=lib/$path
  if [ ! -e "$root/$path" ]; then
    faults+="$doc: $word does not exist"$'\n'
  elif [[ $path == scripts/* || $path == .ci/* ]] && [ -f "$root/$path" ] && [ ! -x "$root/$path" ]; then
    faults+="$doc: $word is not executable"$'\n'
  fi
}

# check_docs ROOT FILE...: prints every fault; true when there is none.
check_docs() {
  local root=$1 doc word
  shift
  faults=
  read_declared "$root"
  for doc in "$@"; do
    if [ ! -f "$root/$doc" ]; then
      faults+="$doc: missing"$'\n'
      continue
    fi
    # Words of the spans, stripped of the punctuation around them and of an
    # assignment's left side (CXX=clang++, -DZANT_X=ON).
    while read -r word; do
      check_word "$root" "$doc" "${word#-D}"
    done < <(code_spans "$root/$doc" | grep -vF '$' | tr -s ' \t' '\n\n' | sed -e 's/^[("'"'"'[]*//' -e 's/[)"'"'"',;:.]*$//' |
             sed -e 's/^[A-Z_]*=\([^=]*\/\)/\1/' | grep -v '^$' | sort -u)
  done
  printf '%s' "$faults"
  [ -z "$faults" ]
}

self_test() {
  local doc failures=0 out
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
  mkdir -p "$tree/scripts" "$tree/bench" "$tree/fuzz/corpus/reader" "$tree/lib/core" "$tree/tests/core" "$tree/tests/e2e"
  printf '#!/bin/sh\n' >"$tree/scripts/run.sh"
  chmod +x "$tree/scripts/run.sh"
  printf '#!/bin/sh\n' >"$tree/scripts/plain.sh"
  echo 'zant_benchmark(bench_heap SOURCES heap_bench.cpp DEPS zant_core)' >"$tree/bench/CMakeLists.txt"
  echo 'zant_fuzz_target(reader DEPS zant_core)' >"$tree/fuzz/CMakeLists.txt"
  echo 'zant_test(test_core DEPS zant_core)' >"$tree/tests/core/CMakeLists.txt"
  echo 'add_test(NAME e2e.boot COMMAND boot.sh)' >"$tree/tests/e2e/CMakeLists.txt"
  echo 'const char* kSwitch = "ZANT_TRACE_OK";' >"$tree/lib/core/trace.cpp"
  echo '#pragma once' >"$tree/lib/core/trace.h"
  # A document that names only what exists passes.
  cat >"$tree/GOOD.md" <<'EOF'
```sh
scripts/run.sh    # runs
```
Run `scripts/run.sh --all`, see `lib/core/` and `core/trace.h`, set `ZANT_TRACE_OK=1` or
`-DZANT_TRACE_OK=ON`, time `bench_heap` BM/1, replay `fuzz.reader` from `fuzz/corpus/reader`
and `fuzz/corpus/<target>`, run `test_core` and `e2e.boot`; `build/app/morvane4` and `Data/`
are made by the build, `$XDG_DATA_HOME/A Company, Inc/A Title` by the game, and
`Zant::Core::ReadU16/32/64` is a function.
EOF
  out=$(check_docs "$tree" GOOD.md) || { echo "FAIL: a document naming what exists fails: $out"; failures=$((failures + 1)); }
  # Each fault, named in a document of its own, is reported.
  local cases=(
    "a missing folder|See \`lib/nothing/\`."
    "a missing top-level folder|See \`nothing/\`."
    "a missing file below the include root|Include \`core/nothing.h\`."
    "a missing command in a code block|\`\`\`sh
scripts/gone.sh    # not there
\`\`\`"
    "a script that is not executable|Run \`scripts/plain.sh\`."
    "an unknown switch|Set \`ZANT_TRACE_GONE=1\`."
    "an unknown switch in a define|Configure with \`-DZANT_GONE=ON\`."
    "an unknown benchmark|Time \`bench_gone\` BM/1."
    "an unknown fuzz target|Replay \`fuzz.gone\`."
    "an unknown test program|Run \`test_gone\`."
    "an unknown end-to-end test|Run \`e2e.gone\`."
  )
  local entry name text
  for entry in "${cases[@]}"; do
    name=${entry%%|*}
    text=${entry#*|}
    doc="BAD.md"
    printf '%s\n' "$text" >"$tree/$doc"
    if out=$(check_docs "$tree" "$doc"); then
      echo "FAIL: $name is not reported"
      failures=$((failures + 1))
    elif [ "$(wc -l <<<"$out")" -ne 1 ]; then
      echo "FAIL: $name: expected one fault, got: $out"
      failures=$((failures + 1))
    fi
  done
  out=$(check_docs "$tree" MISSING.md) && { echo "FAIL: a missing document is not reported"; failures=$((failures + 1)); }
  echo "self-test: $((${#cases[@]} + 2 - failures)) passed, $failures failed"
  [ $failures -eq 0 ]
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
  exit
fi
root=${1:?usage: readme_paths.sh ROOT [FILE...] | --self-test}
shift
if [ $# -eq 0 ]; then
  set -- README.md CONTRIBUTING.md
  for doc in "$root"/docs/*.md; do [ -f "$doc" ] && set -- "$@" "docs/${doc##*/}"; done
fi
if check_docs "$root" "$@"; then
  echo "every command and path named in $* exists"
else
  echo "FAIL: the documents name what the tree does not hold"
  exit 1
fi
