# Sourced by the scripts that build or check: they install nothing (only
# run.sh and test.sh run deps.sh), so a tool that is missing stops them with
# one line naming it and the deps.sh group that installs it.
#   need GROUP COMMAND...
need() {
  local group=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    echo "$tool is missing: bash scripts/deps.sh $group installs it" >&2
    exit 1
  done
}
