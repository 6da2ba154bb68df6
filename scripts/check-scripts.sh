#!/usr/bin/env bash
# Checks every shell script under scripts/ and tests/ with shellcheck (Debian's package), at every severity:
# any finding fails. A script is a file named *.sh or one whose first line starts sh, bash or dash. The
# scripts' `# shellcheck source=` lines name files from the repository's root, so it runs from there.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
note() { [ -z "${BROVALIN_FAILURE_NOTE:-}" ] || echo "$*" >"$BROVALIN_FAILURE_NOTE"; }

if ! command -v shellcheck >/dev/null; then
    echo "check-scripts: shellcheck is not installed (scripts/install-deps.sh installs it)" >&2
    note "shellcheck is not installed (scripts/install-deps.sh installs it)"
    exit 1
fi
scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)'; then
        scripts+=("$file")
    fi
done < <(find scripts tests -type f -print0 | sort -z)

findings=$(shellcheck --external-sources --severity=style --format=gcc "${scripts[@]}")
status=$?
if [ "$status" -eq 0 ]; then
    echo "check-scripts: ${#scripts[@]} scripts, no findings"
    exit 0
fi
if [ -z "$findings" ]; then
    echo "check-scripts: shellcheck failed (exit status $status) without a finding" >&2
    note "shellcheck failed (exit status $status) without a finding"
    exit 1
fi
echo "$findings"
count=$(grep -c . <<<"$findings")
echo "check-scripts: $count findings in ${#scripts[@]} scripts" >&2
note "$count shellcheck findings, the first: $(head -n 1 <<<"$findings")"
exit 1
