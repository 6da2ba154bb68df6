#!/usr/bin/env bash
# Checks scripts/release.sh with a throwaway certificate authority made here: an unsigned release is the build's
# own bytes; a signed one carries a SHA-1 signature and a nested SHA-256 one, both time-stamped by a local
# RFC 3161 server and both verifying against that authority (and not against another); SHA256SUMS matches; a
# wrong password leaves no release behind; and the signed x86_64 program still starts under Wine, shows its
# main window and ends with exit code 0 after Exit.
#
#   tests/release/check-signing.sh
#
# Keys, certificates and the Wine prefix live in a temporary folder that is removed at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root" || exit 1
program_name=BrovalinPrintInstaller.exe
main_window_title="Brovalin Printer Installer"
passed=0
failed=0

check() { # check <description> <command...>
    local description=$1
    shift
    if "$@"; then
        echo "[  PASSED  ] release: $description"
        passed=$((passed + 1))
    else
        echo "[  FAILED  ] release: $description"
        failed=$((failed + 1))
    fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/brovalin-release-check.XXXXXX") || exit 1
timestamp_server_pid=
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
finish() {
    if [ -n "$timestamp_server_pid" ]; then
        kill "$timestamp_server_pid" 2>/dev/null
        wait "$timestamp_server_pid" 2>/dev/null
    fi
    wine_env_teardown
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

# --- A throwaway authority, a code-signing certificate in a PFX, and a time-stamping certificate
pki=$work/pki
mkdir -p "$pki"
make_pki() {
    (
        umask 077
        cd "$pki" || exit 1
        make_ca() { # make_ca <name> <common name>
            openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 -subj "/CN=$2" \
                -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
        }
        make_leaf() { # make_leaf <name> <common name> <extended key usage>
            openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" &&
                printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' \
                    "$3" >"$1.ext" &&
                openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
                    -extfile "$1.ext" -out "$1.pem"
        }
        make_ca ca "Brovalin Release Check CA" &&
            make_ca other-ca "Some Other CA" &&
            make_leaf signing "Brovalin Release Check Signing" codeSigning &&
            make_leaf tsa "Brovalin Release Check Time Stamps" critical,timeStamping &&
            printf 'a p4ssword with blanks\n' >password.txt &&
            printf 'not the password\n' >wrong-password.txt &&
            openssl pkcs12 -export -inkey signing.key -in signing.pem -certfile ca.pem -out signing.pfx \
                -passout file:password.txt &&
            echo 01 >tsa-serial &&
            cat >tsa.cnf <<CONFIG
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $pki/tsa-serial
signer_cert = $pki/tsa.pem
certs = $pki/ca.pem
signer_key = $pki/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
CONFIG
    ) >"$work/pki.log" 2>&1
}
if ! make_pki; then
    cat "$work/pki.log"
    echo "release: could not make the throwaway certificates"
    exit 1
fi

python3 tests/release/timestamp-server.py "$pki/tsa.cnf" "$work" >"$work/tsa-port" 2>"$work/tsa.log" &
timestamp_server_pid=$!
for _ in $(seq 100); do
    [ -s "$work/tsa-port" ] && break
    sleep 0.1
done
timestamp_url="http://127.0.0.1:$(head -n 1 "$work/tsa-port")/"

# --- What osslsigncode verify says
verify() { # verify <program> <CA file> <output file>
    osslsigncode verify -CAfile "$2" -TSA-CAfile "$pki/ca.pem" -in "$1" >"$3" 2>&1
}
# The digest algorithm of each signature in order, as "0:SHA1 1:SHA256".
signature_digests() {
    awk '/^Signature Index: / { index_ = $3 }
         /^Message digest algorithm +:/ && index_ != "" { printf "%s%s:%s", sep, index_, $NF; sep = " "; index_ = "" }' "$1"
}
checksums_match() { # checksums_match <release folder>
    [ "$(wc -l <"$1/SHA256SUMS")" = 1 ] && (cd "$1" && sha256sum --check --status SHA256SUMS)
}

# --- Unsigned: the build's own bytes
unsigned=$work/unsigned
scripts/release.sh --out "$unsigned" >"$work/unsigned.log" 2>&1 || cat "$work/unsigned.log"
check "an unsigned release is byte-identical to the build" \
    cmp -s "$unsigned/$program_name" "build/win32/$program_name"
check "an unsigned release's SHA256SUMS matches" checksums_match "$unsigned"
check "an unsigned release has no signature" bash -c "! osslsigncode verify -in '$unsigned/$program_name' >/dev/null 2>&1"

# --- Signed from the command line, time-stamped
signed=$work/signed
scripts/release.sh --out "$signed" --pfx "$pki/signing.pfx" --password-file "$pki/password.txt" \
    --timestamp "$timestamp_url" >"$work/signed.log" 2>&1 || cat "$work/signed.log"
verify "$signed/$program_name" "$pki/ca.pem" "$work/verify-signed.txt"
verified=$?
[ "$verified" = 0 ] || cat "$work/verify-signed.txt"
check "the signed program verifies against the authority that issued the certificate" test "$verified" = 0
check "it holds a SHA-1 signature and a nested SHA-256 one ($(signature_digests "$work/verify-signed.txt"))" \
    test "$(signature_digests "$work/verify-signed.txt")" = "0:SHA1 1:SHA256"
check "both signatures are time-stamped" \
    test "$(grep -c '^Timestamp Server Signature verification: ok' "$work/verify-signed.txt")" = 2
check "the signed release's SHA256SUMS matches" checksums_match "$signed"
check "the signed program does not verify against another authority" \
    bash -c "! osslsigncode verify -CAfile '$pki/other-ca.pem' -TSA-CAfile '$pki/other-ca.pem' -in '$signed/$program_name' >/dev/null 2>&1"
check "the password is not printed" bash -c "! grep -q 'p4ssword' '$work/signed.log'"

# --- A wrong password: no release at all, not even an earlier one
cp -r "$unsigned" "$work/wrong"
scripts/release.sh --out "$work/wrong" --pfx "$pki/signing.pfx" --password-file "$pki/wrong-password.txt" \
    >"$work/wrong.log" 2>&1
wrong_status=$?
check "a wrong password fails the release" test "$wrong_status" != 0
check "and leaves neither a program nor SHA256SUMS behind" \
    test ! -e "$work/wrong/$program_name" -a ! -e "$work/wrong/SHA256SUMS"

# --- Signed from the environment: the x86_64 build, which runs under Wine here
signed64=$work/signed64
BROVALIN_SIGN_PFX=$pki/signing.pfx BROVALIN_SIGN_PASSWORD_FILE=$pki/password.txt \
    scripts/release.sh --preset win64 --out "$signed64" >"$work/signed64.log" 2>&1 || cat "$work/signed64.log"
verify "$signed64/$program_name" "$pki/ca.pem" "$work/verify-signed64.txt"
verified=$?
check "the signed x86_64 program verifies, SHA-1 and nested SHA-256 ($(signature_digests "$work/verify-signed64.txt"))" \
    test "$verified" = 0 -a "$(signature_digests "$work/verify-signed64.txt")" = "0:SHA1 1:SHA256"

cmake --build build/win64 --target uidriver >"$work/uidriver-build.log" 2>&1 || cat "$work/uidriver-build.log"
uidriver=$root/build/win64/tests/e2e/uidriver.exe
starts_under_wine() {
    wine_env_start_display || return 1
    wine_env_make_prefix "$work/prefix" || return 1
    wine_env_start_server || return 1
    local scratch=$work/scratch
    mkdir -p "$scratch" && cp -r tests/fixtures/Brovalin "$scratch/" || return 1
    local program_pid status waited=0
    (cd "$scratch" && wine_env_run "$signed64/$program_name") &
    program_pid=$!
    if ! wine_env_run "$uidriver" wait-window "$main_window_title" 20000 -- click 2; then
        echo "release: the main window did not show, or Exit could not be clicked"
        "$WINE_ENV_WINESERVER" -k
        wait "$program_pid"
        return 1
    fi
    while kill -0 "$program_pid" 2>/dev/null && [ "$waited" -lt 200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "release: the program still runs 20 s after Exit"
        "$WINE_ENV_WINESERVER" -k
        wait "$program_pid"
        return 1
    fi
    wait "$program_pid"
    status=$?
    echo "release: the signed program ended with exit code $status"
    [ "$status" = 0 ]
}
check "the signed program starts under Wine, shows its main window and ends with 0 after Exit" starts_under_wine

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
