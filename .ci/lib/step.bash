# Sourced by the scripts in .ci/steps: `step TITLE COMMAND...` runs the
# command between a heading and the seconds it took.
step() {
  local started=$SECONDS
  echo "-- $1"
  shift
  "$@"
  echo "-- done in $((SECONDS - started)) s"
}
