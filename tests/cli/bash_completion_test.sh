#!/usr/bin/env bash
# The bash completion of fennwick-cli, driven as bash drives it: the commands, a command's
# options, the words an option takes, and the project titles that 'fennwick-cli list' prints
# for the --data-dir given (a title with a space comes quoted).
#   bash_completion_test.sh COMPLETION_FILE FENNWICK_CLI
# Exits 77 (skipped) where bash-completion is not installed.
set -uo pipefail
completion=$1
cli=$2
library=/usr/share/bash-completion/bash_completion
[[ -r $library ]] || { echo "no $library"; exit 77; }
# shellcheck source=/dev/null
source "$library"
# shellcheck source=/dev/null
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/data"
ln -s "$cli" "$work/bin/fennwick-cli"
export PATH=$work/bin:$PATH HOME=$work XDG_CONFIG_HOME=$work/config
for title in "my photos" alpha; do
    fennwick-cli --data-dir "$work/data" new "$title" http://127.0.0.1:9/ --no-run > /dev/null ||
        exit 1
done

failures=0
# expect "WANTED" WORD... : completing the last WORD offers exactly WANTED.
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _fennwick_cli fennwick-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got="${COMPREPLY[*]}"
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: [$*] offered '$got', expected '$wanted'"
        failures=$((failures + 1))
    fi
}

expect "list new run report settings delete compact --data-dir --user-agent --proxy --help --version" \
    fennwick-cli ""
expect "alpha my\\ photos" fennwick-cli --data-dir "$work/data" run ""
expect "my\\ photos" fennwick-cli --data-dir "$work/data" report m
expect "alpha" fennwick-cli --data-dir="$work/data" delete a
expect "alpha" fennwick-cli --data-dir "$work/data" settings --depth 3 a
expect "alpha" fennwick-cli --data-dir "$work/data" --proxy http://127.0.0.1:9/ settings \
    --host-delay-ms 5 --cookies-file c.txt a
expect "" fennwick-cli new t http://h/ --host-connections ""
expect "" fennwick-cli --data-dir "$work/data" new ""
expect "all site subfolder" fennwick-cli settings alpha --scope ""
expect "rename resume" fennwick-cli new t http://h/ --existing re
expect "--crawlers" fennwick-cli run alpha --cr
expect "--user-agent" fennwick-cli run alpha --user
expect "--cookies --cookies-file" fennwick-cli settings alpha --coo
expect "--no-pictures --no-retry-failed --no-responsive-pictures --no-obey-robots --no-cookies --no-run" \
    fennwick-cli new --no-
expect "--data-dir --help" fennwick-cli list --

((failures == 0)) && echo "every completion as expected"
exit $((failures > 0))
