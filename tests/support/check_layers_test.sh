#!/usr/bin/env bash
# The layer check means what the architecture says: the tree passes it, and each wrong change below,
# made to a copy of src/, fails it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check_copy() {
  bash "$work/copy/scripts/check-layers.sh" >"$work/out" 2>&1
}
fresh_copy() {
  rm -rf "$work/copy"
  mkdir -p "$work/copy/scripts"
  cp -R "$root/src" "$work/copy/src"
  cp "$root/scripts/check-layers.sh" "$work/copy/scripts/"
}
# wrong <what> <file under src/> <text appended to it> [<what the check names>]: the check must fail
# and name the file (or what is given).
wrong() {
  local named=${4:-src/$2}
  fresh_copy
  mkdir -p "$(dirname "$work/copy/src/$2")"
  printf '%b\n' "$3" >>"$work/copy/src/$2"
  if check_copy; then
    echo "FAIL: the check passed $1"
    failures=$((failures + 1))
  elif ! grep -qF "$named" "$work/out"; then
    echo "FAIL: the check failed $1 without naming $named:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}
# right <what> <file under src/> <text appended to it>: the check must still pass.
right() {
  fresh_copy
  printf '%b\n' "$3" >>"$work/copy/src/$2"
  if ! check_copy; then
    echo "FAIL: the check refused $1:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

fresh_copy
if ! check_copy; then
  echo "FAIL: the tree does not pass the check:"
  cat "$work/out"
  failures=$((failures + 1))
fi

wrong "an indented include of the main window in the database frame" data/frame.cpp \
  '#if 1\n  #include "browser/frmMain.h"\n#endif'
wrong "an include with a blank after the #" data/frame.cpp '# include "browser/browser.h"'
wrong "a project header in angle brackets" common/host_log.cpp '#include <browser/browser.h>'
wrong "a path relative to the including file" data/frame.cpp '#include "../browser/browser.h"'
wrong "an include the check cannot read" data/frame.cpp '#define WINDOW "browser/frmMain.h"\n#include WINDOW'
wrong "a subsystem against the layer's order" exchange/export_run.cpp '#include "companies/companies.h"'
wrong "a new top-level folder" tools/shortcut.cpp '#include "host/startup.h"\n#include "browser/frmMain.h"' src/tools
wrong "a source file beside the layers" stray.cpp '#include "browser/browser.h"'
wrong "the company list reloaded by a subsystem" contacts/contacts.cpp 'void reloadAll() { LoadCompanyList(); }'
wrong "the categories reloaded by clsMain" host/cls_main.cpp 'void reloadAll() { LoadCategoryCombos(); }'
wrong "the rights applied by the administration" admin/frmAdmin.cpp 'void reloadAll() { ::ApplyAccessRights(); }'
wrong "the company list reloaded by the start-up" host/startup.cpp 'void reloadAll() { LoadCompanyList(); }'
right "a comment naming a reload" contacts/contacts.cpp '// the refresh runs LoadCompanyList, not this form'

if ((failures > 0)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "layer check: the tree passes, every wrong change fails"
