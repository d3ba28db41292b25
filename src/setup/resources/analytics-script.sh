umask 077
here=$(dirname -- "$0")
# The token file lives only as long as this run, in the private folder the script was saved in.
trap 'rm -f -- "$here/auth" "$here/answer" "$here/signature"' EXIT

base64url() {
    basenc --base64url -w0 | tr -d '='
}

# An ECDSA signature in DER holds r and s as ASN.1 integers; the token wants each as 32 bytes.
fixed32() {
    local hex=$1
    while (( ${#hex} > 64 )) && [[ $hex == 00* ]]; do hex=${hex:2}; done
    while (( ${#hex} < 64 )); do hex=0$hex; done
    printf '%s' "$hex"
}

printf '%s\n' "Drag your AuthKey_….p8 file into this terminal window and press Return:"
line=
IFS= read -r line || true
line=${line#"${line%%[![:space:]]*}"}
line=${line%"${line##*[![:space:]]}"}
line=${line//\\ / }
while [[ $line == [\"\']* ]]; do line=${line:1}; done
while [[ $line == *[\"\'] ]]; do line=${line%?}; done
keyFile=$line

fileName=${keyFile##*/}
if [[ $fileName != AuthKey_* ]]; then
    printf '%s\n' "The file name should start with AuthKey_ (as Apple names it)."
    exit 1
fi
keyID=${fileName:8}
keyID=${keyID%%[![:alnum:]]*}
keyID=${keyID:0:10}

# An empty passphrase makes an encrypted key fail instead of asking for one.
if [[ ! -f $keyFile || ! -r $keyFile ]] \
    || ! iconv -f UTF-8 -t UTF-8 <"$keyFile" >/dev/null 2>&1 \
    || ! openssl pkey -in "$keyFile" -passin pass: -noout -text_pub </dev/null 2>/dev/null \
        | grep -q '^ASN1 OID: prime256v1$'; then
    printf '%s\n' "Couldn't read an API key from that file."
    exit 1
fi

now=$(( $(date +%s) - 60 ))
header=$(printf '{"alg":"ES256","kid":"%s","typ":"JWT"}' "$keyID" | base64url)
claims=$(printf '{"iss":%s,"iat":%d,"exp":%d,"aud":"appstoreconnect-v1"}' "$issuerJSON" "$now" "$(( now + 1200 ))" \
    | base64url)
if ! printf '%s' "$header.$claims" \
    | openssl dgst -sha256 -sign "$keyFile" -passin pass: -out "$here/signature" 2>/dev/null; then
    printf '%s\n' "Couldn't read an API key from that file."
    exit 1
fi
integers=()
while IFS= read -r part; do
    [[ $part == *INTEGER* ]] && integers+=("${part##*:}")
done < <(openssl asn1parse -inform DER -in "$here/signature")
signature=$(printf '%s%s' "$(fixed32 "${integers[0]}")" "$(fixed32 "${integers[1]}")" | basenc --base16 -d | base64url)
# The header goes to curl in a file: on the command line every user could read it.
printf 'Authorization: Bearer %s.%s.%s\n' "$header" "$claims" "$signature" >"$here/auth"

failed=0
for (( i = 0; i < ${#apps[@]}; i += 2 )); do
    appID=${apps[i]}
    appName=${apps[i + 1]}
    notes=()
    appFailed=0
    for accessType in ONGOING ONE_TIME_SNAPSHOT; do
        body=$(printf '{"data":{"type":"analyticsReportRequests","attributes":{"accessType":"%s"},"relationships":{"app":{"data":{"type":"apps","id":"%s"}}}}}' \
            "$accessType" "$appID")
        status=$(curl -sS -o "$here/answer" -w '%{http_code}' -X POST -H @"$here/auth" \
            -H 'Content-Type: application/json' --data-binary "$body" "$base/v1/analyticsReportRequests") || exit $?
        case $status in
        201)
            if [[ $accessType == ONGOING ]]; then notes+=("on"); else notes+=("history requested"); fi
            ;;
        409)
            if [[ $accessType == ONGOING ]]; then notes+=("already on"); else notes+=("history already requested"); fi
            ;;
        401)
            printf '%s\n' "Apple rejected the key. Use the Admin key you just made, with its file name unchanged."
            exit 1
            ;;
        403)
            printf '%s\n' "This key can't do it. Make the key with the Admin role."
            exit 1
            ;;
        *)
            appFailed=1
            # Apple's words go to the terminal: no invalid bytes, no line breaks, no escape sequences.
            said=$(iconv -c -f UTF-8 -t UTF-8 <"$here/answer" 2>/dev/null | tr '\000-\037\177' ' ')
            said=${said//[[:cntrl:]]/ }
            notes+=("Apple said $(( 10#$status )): ${said:0:200}")
            ;;
        esac
    done
    mark='✓'
    if (( appFailed )); then
        mark='!'
        failed=1
    fi
    joined=
    for note in "${notes[@]}"; do
        joined+=${joined:+, }$note
    done
    printf '%s %s: %s\n' "$mark" "$appName" "$joined"
done

printf '\n'
if (( failed )); then
    printf '%s\n' "Some apps didn't turn on; Quillfen will show which."
else
    printf '%s\n' "Done."
fi
printf '%s\n' "Now revoke \"Quillfen setup\" in App Store Connect › Users and Access › Integrations › Team Keys,"
printf '%s\n' "then go back to Quillfen and click Check."
