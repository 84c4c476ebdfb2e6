#!/usr/bin/env bash
# Fails when src/ leaves the layers of docs/architecture.md:
# - a folder of src/ that is none of the layers' (or a source file beside them);
# - an include, in whatever form (blanks before or after the "#", quotes or angle brackets, a path
#   relative to the including file), that runs from a lower layer to a higher one, or from one
#   subsystem of the subsystem layer to another along an edge that layer's order does not allow; an
#   include whose header the check cannot read (a macro) counts as one that breaks them;
# - a call of the main window's reloads outside browser/: LoadCompanyList, LoadCategoryCombos and
#   ApplyAccessRights, but the start-up's first load of the rights and the categories (host/startup.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."

folders="platform common data browser companies contacts associations output exchange admin integration host app"
# Sets r to the layer of a path under src/ (no subshell: the check reads every include).
rank() {
  case "$1" in
    platform/*) r=0 ;;
    common/*) r=1 ;;
    data/*) r=2 ;;
    integration/company_alerts*) r=3 ;;
    browser/*) r=4 ;;
    companies/*|contacts/*|associations/*|output/*|exchange/*|admin/*|integration/*) r=5 ;;
    host/*) r=6 ;;
    app/*) r=7 ;;
  esac
}
known_folder() { [[ " $folders " == *" $1 "* ]]; }
# The only includes between two subsystems of the subsystem layer: "from>to" by folder.
subsystem_edges=" associations>companies contacts>companies contacts>output integration>output "
bad=0
fail() {
  echo "$*"
  bad=1
}

for entry in src/*; do
  if [[ ! -d $entry ]]; then
    [[ ${entry##*/} == CMakeLists.txt ]] || fail "not in a layer's folder: $entry"
  elif ! known_folder "${entry#src/}"; then
    fail "unknown folder: $entry is no layer of docs/architecture.md"
  fi
done

sources=(--include='*.h' --include='*.hh' --include='*.hpp' --include='*.hxx' --include='*.inl' --include='*.ipp'
         --include='*.c' --include='*.cc' --include='*.cpp' --include='*.cxx')
include_line='^[[:space:]]*#[[:space:]]*include(_next)?([^[:alnum:]_]|$)'
header_re='^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*([<"])([^>"]+)[>"]'

while IFS=: read -r file line text; do
  from=${file#src/}
  if [[ ! $text =~ $header_re ]]; then
    fail "unreadable include: $file:$line: $text"
    continue
  fi
  delim=${BASH_REMATCH[2]}
  to=${BASH_REMATCH[3]}
  # A quoted name is looked for beside the including file first, as the compiler does.
  if [[ $delim == '"' && -e ${file%/*}/$to ]]; then
    to=$(realpath -m --relative-to=src "${file%/*}/$to")
  elif [[ $to == */./* || $to == */../* || $to == ./* || $to == ../* ]]; then
    to=$(realpath -m --relative-to=src "src/$to")
  fi
  [[ $to == */* ]] || continue                       # a header of another library
  if [[ $to == ../* ]]; then
    fail "include from outside src/: $file:$line includes $to"
    continue
  fi
  if [[ ! -d src/${to%%/*} ]]; then
    continue                                         # <QtCore/QString>, <openssl/evp.h> ...
  fi
  known_folder "${from%%/*}" || continue             # reported above
  if ! known_folder "${to%%/*}"; then
    fail "layer violation: $file includes $to, in no layer"
    continue
  fi
  rank "$from"
  from_rank=$r
  rank "$to"
  to_rank=$r
  if (( to_rank > from_rank )); then
    fail "layer violation: $file includes $to"
  elif (( from_rank == 5 && to_rank == 5 )) && [[ ${from%%/*} != "${to%%/*}" ]] &&
       [[ $subsystem_edges != *" ${from%%/*}>${to%%/*} "* ]]; then
    fail "subsystem order violation: $file includes $to"
  fi
done < <(grep -rnE "${sources[@]}" "$include_line" src || true)

# The main window alone decides which of its reloads run; comments may name them.
while IFS=: read -r file line text; do
  from=${file#src/}
  [[ $from == browser/* ]] && continue
  code=${text%%//*}
  [[ $code =~ ^[[:space:]]*(\*|/\*) ]] && continue
  for reload in LoadCompanyList LoadCategoryCombos ApplyAccessRights; do
    [[ $code =~ (^|[^[:alnum:]_])$reload([^[:alnum:]_]|$) ]] || continue
    [[ $from == host/startup.cpp && $reload != LoadCompanyList ]] && continue
    fail "reload outside the main window: $file:$line: $reload"
  done
done < <(grep -rnwE "${sources[@]}" 'LoadCompanyList|LoadCategoryCombos|ApplyAccessRights' src || true)

(( bad == 0 )) && echo "layers: every folder is a layer's, every include runs downwards and across subsystems only in" \
  "their order, and only the main window runs its reloads"
exit $bad
