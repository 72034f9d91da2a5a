# Sourced by the package and guide tests: the commands of the administrator's guide, so that
# what it tells an office is what the tests run.
# bloco GUIDE TAG N prints the Nth fenced block of GUIDE marked <!-- teste: TAG ... -->, without
# the indentation of a list item.
bloco() {
  awk -v tag="$2" -v n="$3" '
    $1 == "<!--" && $2 == "teste:" { if ($3 == tag) k++; want = $3 == tag && k == n; next }
    /^ *```/ { if (inb) { if (want) exit; inb = 0; next } inb = 1; match($0, /^ */); ind = RLENGTH; next }
    inb && want { print substr($0, ind + 1) }' "$1"
}
# blocos GUIDE TAG counts the blocks marked TAG.
blocos() { grep -c -- "<!-- teste: $2[ >-]" "$1" || true; }
