#!/usr/bin/env bash
# Checks that tools/wine-run starts wine without address space randomisation (with it, the
# loader's heap now and then took the page every Windows process maps at its start), and
# which launches it starts a second time: only one that ended at once, with a non-zero code
# and nothing written, as when wine fails to start a process. It runs the script against a
# stand-in for wine, in a scratch build folder of its own.
#
#   check_wine_run.sh TOOLS/wine-run
set -euo pipefail

wine_run=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-wine-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A build folder with a program in it, and a prefix that counts as set up.
mkdir -p "$scratch/build/tests" "$scratch/prefix" "$scratch/bin"
: >"$scratch/build/CMakeCache.txt"
: >"$scratch/build/tests/prog.exe"
: >"$scratch/prefix/.lumisect-prefix"
retries=$scratch/build/wine-start-retries.log

# The stand-in for wine: launch number N (counted in $scratch/launches) does what the Nth
# word of $WINE_SCRIPT says: "silent:CODE" ends at once without output, "out:CODE" and
# "err:CODE" write a line to stdout or stderr first, "slow:CODE" waits 0.8 s without output,
# "personality:CODE" writes the personality it runs with (hexadecimal).
cat >"$scratch/bin/wine" <<'EOF'
#!/usr/bin/env bash
n=$(($(cat "$LAUNCHES" 2>/dev/null || echo 0) + 1))
echo "$n" >"$LAUNCHES"
read -r -a steps <<<"$WINE_SCRIPT"
step=${steps[n - 1]:-out:0}
case ${step%%:*} in
    out) echo "launch $n: $*" ;;
    err) echo "launch $n failed" >&2 ;;
    slow) sleep 0.8 ;;
    personality) cat /proc/self/personality ;;
esac
exit "${step#*:}"
EOF
chmod +x "$scratch/bin/wine"

failures=0

# check NAME SCRIPT EXPECTED_CODE EXPECTED_LAUNCHES EXPECTED_RETRY_LINE [EXPECTED_STDOUT]
check() {
    local name=$1 script=$2 code=$3 launches=$4 retry_line=$5 stdout=${6-} status=0 out
    rm -f "$scratch/launches" "$retries"
    out=$(cd "$scratch/build/tests" &&
        PATH=$scratch/bin:$PATH LAUNCHES=$scratch/launches WINE_SCRIPT=$script \
            LUMISECT_WINEPREFIX=$scratch/prefix \
            "$wine_run" "$scratch/build/tests/prog.exe" --gtest_filter=Suite.Name \
            2>"$scratch/stderr") || status=$?
    local got_launches got_retry
    got_launches=$(cat "$scratch/launches" 2>/dev/null || echo 0)
    got_retry=$(cat "$retries" 2>/dev/null || true)
    local problems=()
    [[ $status -eq $code ]] || problems+=("exit code $status, expected $code")
    [[ $got_launches -eq $launches ]] || problems+=("$got_launches launches, expected $launches")
    [[ $got_retry == "$retry_line" ]] ||
        problems+=("retry log '$got_retry', expected '$retry_line'")
    if [[ -n $stdout && $out != "$stdout" ]]; then
        problems+=("stdout '$out', expected '$stdout'")
    fi
    if [[ ${#problems[@]} -eq 0 ]]; then
        echo "ok: $name"
    else
        failures=$((failures + 1))
        echo "FAILED: $name: ${problems[*]}; its stderr:"
        sed 's/^/    /' "$scratch/stderr"
    fi
}

tab=$'\t'
personality=$(cd "$scratch/build/tests" && PATH=$scratch/bin:$PATH LAUNCHES=$scratch/launches \
    WINE_SCRIPT=personality:0 LUMISECT_WINEPREFIX=$scratch/prefix \
    "$wine_run" "$scratch/build/tests/prog.exe")
# ADDR_NO_RANDOMIZE
if (((16#$personality & 16#0040000) != 0)); then
    echo "ok: wine runs without address space randomisation"
else
    failures=$((failures + 1))
    echo "FAILED: wine runs with address space randomisation (personality $personality)"
fi
check "a silent failure at once is started again, and the second run counts" \
    "silent:1 out:0" 0 2 "1${tab}0${tab}prog.exe$tab--gtest_filter=Suite.Name" \
    "launch 2: $scratch/build/tests/prog.exe --gtest_filter=Suite.Name"
check "a failure that repeats fails with the second run's code" \
    "silent:53 silent:53" 53 2 "53${tab}53${tab}prog.exe$tab--gtest_filter=Suite.Name"
check "a failure that wrote to stdout is not started again" "out:1 out:0" 1 1 ""
check "a failure that wrote to stderr is not started again" "err:86 out:0" 86 1 ""
check "a silent pass is not started again" "silent:0 out:1" 0 1 ""
check "a silent failure that took its time is not started again" "slow:1 out:0" 1 1 ""
check "a launch is started twice at most" "silent:1 silent:1 out:0" 1 2 \
    "1${tab}1${tab}prog.exe$tab--gtest_filter=Suite.Name"

if [[ $failures -ne 0 ]]; then
    echo "$failures of the checks failed"
    exit 1
fi
