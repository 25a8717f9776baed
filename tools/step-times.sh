# Sourced by the build and test scripts: each step prints one line with its wall time,
#   [step] <name>: <seconds> s
# which tools/time-ci.sh collects into its table.
step_begin() {
    step_name="$1"
    step_started=$(date +%s)
}

step_end() {
    echo "[step] $step_name: $(( $(date +%s) - step_started )) s"
}
