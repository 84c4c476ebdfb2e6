#!/usr/bin/env bash
# Builds and runs every benchmark, then prints each figure beside its reference: the goal it has to
# meet, or the `sqlcipher` shell's time for the same work on the same rows, measured in the same run.
#
#   scripts/bench.sh [program ...]     (default: all; e.g. scripts/bench.sh bench_exchange startup_timer)
#
# The machine's load average is printed before and after: figures taken while other builds run are
# slower, and the shell's reference slows with them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_BUILD_DIR:-$root/build}
programs=(bench_vb bench_dao bench_data bench_host bench_browser bench_associations bench_companies bench_contacts
          bench_startup bench_exchange bench_import bench_reports bench_print bench_together startup_timer)
(($#)) && programs=("$@")

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target "${programs[@]}"
command -v sqlcipher >/dev/null || echo "bench: no sqlcipher shell on the PATH: the shell's references are left out" >&2

export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load)"

# The goal of each benchmark (a figure it must not exceed), or "=REFERENCE_BENCHMARK xN" for at most N
# times that benchmark's figure in the same run (the one of the same size, when it has sizes), with
# "beside SHELL_BENCHMARK" after it for the shell's figure of the same size shown as well.
declare -A goal=(
  [BM_ShowCompany]="10 ms"
  [BM_Next]="10 ms"
  [BM_ChooseCategory]="100 ms"
  [BM_ChooseAllCategories]="300 ms"
  [BM_SavePerson]="20 ms"
  [BM_SaveNewCompany]="20 ms"
  [BM_LoadCopyTargets]="200 ms"
  [BM_OpenPerson]="20 ms"
  [BM_BuildAssociationTree]="1000 ms"
  [BM_CategoryChartQuery]="200 ms"
  [BM_StartupToMainWindow]="600 ms"
  [BM_SearchOverAllFields]="300 ms"
  [BM_SearchOfACommonText]="300 ms"
  [BM_SearchOfACommonTextAfterTheImports]="300 ms"
  [BM_PipeExportOfAllCompanies]="=BM_ShellListDumpOfAllCompanies x2"
  [BM_ImportOfTheExportIntoAnEmptySite]="=BM_ShellImportOfTheSameRows x2"
  [BM_ImportIntoAnEmptySite]="=BM_ReferenceLoaderOfTheSameRows x1.25 beside BM_ShellImportOfTheSameRows"
  [BM_OpenIndexedSelectClose]="1 ms"
  [BM_CountCompanies]="100 ms"
  [BM_CompanyCountPasses]="5 ms"
  [BM_Dloc]="5 ms"
)

report() {  # a Google Benchmark program's console table, as "name  time  reference" lines
  local log=$1
  awk -v goals="$(for k in "${!goal[@]}"; do printf '%s\t%s\n' "$k" "${goal[$k]}"; done)" '
    BEGIN {
      n = split(goals, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], kv, "\t"); if (kv[1] != "") want[kv[1]] = kv[2] }
      scale["ns"] = 1e-6; scale["us"] = 1e-3; scale["ms"] = 1; scale["s"] = 1e3
    }
    /^-+$/ { rule++; next }
    rule < 2 { next }
    $2 == "ERROR" { order[++count] = $1; error[$1] = $0; next }
    $3 in scale {
      name = $1; base = name; sub(/\/.*/, "", base)
      order[++count] = name; base_of[name] = base; time[name] = $2 * scale[$3]; time_of_base[base] = time[name]
      args[name] = substr(name, length(base) + 1)
      extra[name] = ""; for (f = 7; f <= NF; f++) extra[name] = extra[name] " " $f
    }
    END {
      for (i = 1; i <= count; i++) {
        name = order[i]
        if (name in error) { sub(/^[^ ]+ +/, "", error[name]); printf "  %-58s %s\n", name, error[name]; continue }
        base = base_of[name]; ref = "-"
        if (base in want) {
          g = want[base]
          if (substr(g, 1, 1) == "=") {
            split(substr(g, 2), parts, " "); times = substr(parts[2], 2) + 0
            label = parts[1] ~ /Shell/ ? "shell" : "reference"
            if ((parts[1] args[name]) in time || (args[name] == "" && parts[1] in time_of_base)) {
              shell = (parts[1] args[name]) in time ? time[parts[1] args[name]] : time_of_base[parts[1]]
              ref = sprintf("%s %.1f ms; goal at most %sx: %.2fx, %s", label, shell, times, time[name] / shell,
                            time[name] <= times * shell ? "met" : "MISSED")
            }
            if (parts[3] == "beside" && (parts[4] args[name]) in time)  # a third figure shown beside, without a goal
              ref = sprintf("%s; shell %.1f ms: %.2fx", ref, time[parts[4] args[name]], time[name] / time[parts[4] args[name]])
          } else {
            ref = sprintf("goal %s: %s", g, time[name] <= g + 0 ? "met" : "MISSED")
          }
        }
        printf "  %-58s %11.3f ms   %s%s\n", name, time[name], ref, extra[name] == "" ? "" : "  [" substr(extra[name], 2) "]"
      }
    }' "$log"
}

for program in "${programs[@]}"; do
  exe="$build/bench/$program"
  [ -x "$exe" ] || { echo "bench: $exe was not built" >&2; continue; }
  echo
  echo "== $program"
  case $program in
    startup_timer)
      # Start-up as a user makes one: the host's start command to the main window drawn on an X server
      # (DISPLAY's, or an Xvfb of the timer's own), a fresh session bus each time. The demo site beside
      # a bare Qt Widgets program's window, interleaved (goal at most 2.2x); the large site beside the
      # shell's sorted names of the same file (goal at most 2x). Each start is followed by the same one
      # timed wholly from outside (bench/startup/outside.sh: the shell's clock to the X server's notice
      # of the window's mapping); the "timed from outside" lines give those figures and whether the
      # two agree within 10%.
      "$exe" --runs 7 || echo "bench: $program failed" >&2 ;;
    bench_together)
      "$exe" 3 || echo "bench: $program failed" >&2 ;;
    *)
      if "$exe" >"$out/$program.log" 2>&1; then
        # what the program says besides its table (ratios against the shell, notes)
        awk '/^-+$/ { rule++; next } rule >= 2 && !/^[A-Za-z_][A-Za-z0-9_]*(\/[^ ]*)? +([0-9.]+ +(ns|us|ms|s) |ERROR)/' \
          "$out/$program.log" | grep -v -E 'does not support raise|XDG_RUNTIME_DIR' || true
        report "$out/$program.log"
      else
        grep -v -E 'does not support raise' "$out/$program.log" >&2
        echo "bench: $program failed" >&2
      fi ;;
  esac
done
echo
echo "load average after: $(load)"
