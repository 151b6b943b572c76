#!/usr/bin/env bash
# The clerk's round trip through a real spreadsheet program, LibreOffice Calc
# (headless): exportar, Calc opens the file as its Text Import dialog's
# defaults would (or the .ods/.xlsx itself) and saves it, importar reads it
# back; every employee must come back byte for byte. In C and en_US with
# .ods and .xlsx, and in es_UY: saved with ";" and with ",", numbers read
# as numbers and saved with decimal commas, a row cleared, Windows-1252.
# Our .xlsx is also read by two other readers, Gnumeric's ssconvert and
# Python's openpyxl: each sees every cell, and what each saves comes back.
#   bash spreadsheet_round_trip.sh <path-to-empleados>
set -euo pipefail
binary=$(realpath "$1")
if ! command -v soffice >/dev/null; then
  echo "SKIP: LibreOffice Calc (soffice) is not installed; scripts/ensure-packages installs libreoffice-calc-nogui"
  exit 77
fi
if ! command -v ssconvert >/dev/null || ! /usr/bin/python3 -c 'import openpyxl' 2>/dev/null; then
  echo "SKIP: Gnumeric (ssconvert) or openpyxl is not installed; ./test installs gnumeric and python3-openpyxl"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home"
export HOME=$work/home XDG_RUNTIME_DIR=$work/home
unset LANG LANGUAGE LC_ALL LC_NUMERIC LC_CTYPE
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "$@"; }
# Calc in a locale: calc LOCALE soffice-arguments...
calc() {
  local locale=$1; shift
  env LC_ALL="$locale" LANG="$locale" soffice -env:UserInstallation="file://$work/profile" --headless "$@" \
    >calc.log 2>&1 || fail "soffice $*: $(cat calc.log)"
}
# The Text Import dialog's defaults: ",", ";" and tab; '"'; UTF-8; from line
# 1; the locale's language (or the one given); no special numbers.
opening() { echo "CSV:44/59/9,34,76,1,,${1:-0},false,false,false,false,false"; }
saving() { echo "csv:Text - txt - csv (StarCalc):$1,34,${2:-76},1"; }
# importar FILE into a new data file and compare it with the expected one.
back() {  # file expected-data what
  rm -f back.orv
  run importar back.orv "$1" >out.txt 2>err.txt || fail "$3: importar: $(cat err.txt)"
  cmp -s back.orv "$2" || fail "$3: the employees changed on the way"
  echo "ok: $3"
}

# 200 employees as a clerk types them: accents, addresses with ";" and ",",
# quotes, hours and prices with one to three decimals.
{
  echo 'Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,Horas Extras,Adelantos pedidos,Precio H. Común,Precio H. Extra'
  names=(María José Lucía Andrés Sofía Martín Camila Nicolás Florencia Agustín)
  for i in $(seq 1 200); do
    name="${names[i % 10]} Núñez $i"
    case $((i % 4)) in
      0) address="\"Rivera $i; apto. $((i % 9 + 1))\"" ;;
      1) address="\"Colonia $i, esq. Río Negro\"" ;;
      2) address="\"Av. \"\"18 de Julio\"\" $i\"" ;;
      *) address="Canelones $i bis" ;;
    esac
    hours=$((100 + i % 80)).$(((i * 125) % 1000))
    price=$((40 + i % 50)).$((i % 10))
    echo "$name,$address,099 $((100 + i)) 456,Cajera,$((1 + i % 8)).$((100 + i)).567-$((i % 10)),$((1 + i % 28))/$((1 + i % 12))/1980,1/2/2020,$hours,$((i % 12)),$((i % 5 * 100)).25,$price,$((60 + i % 9)).125"
  done
} > alta.csv
run importar datos.orv alta.csv 2>err.txt || fail "the employees: $(cat err.txt)"
[ "$(stat -c %s datos.orv)" = $((200 * 318)) ] || fail "not 200 employees"

for locale in C.UTF-8 en_US.UTF-8; do
  # exportar's CSV opened with the defaults and saved as .ods and .xlsx,
  # those saved as CSV again; and exportar's own .ods and .xlsx saved by Calc.
  env LC_ALL=$locale "$binary" exportar datos.orv "planilla-$locale.csv"
  for kind in ods xlsx; do
    rm -rf "$kind-$locale"
    calc $locale --infilter="$(opening)" --convert-to $kind --outdir "$kind-$locale" "planilla-$locale.csv"
    back "$kind-$locale/planilla-$locale.$kind" datos.orv "$locale: CSV saved as .$kind"
    calc $locale --convert-to "$(saving 44)" --outdir "$kind-$locale/csv" "$kind-$locale/planilla-$locale.$kind"
    back "$kind-$locale/csv/planilla-$locale.csv" datos.orv "$locale: .$kind saved as CSV"
    run exportar datos.orv "propia.$kind"
    rm -rf "propia-$locale"
    calc $locale --convert-to $kind --outdir "propia-$locale" "propia.$kind"
    back "propia-$locale/propia.$kind" datos.orv "$locale: our .$kind saved by Calc"
  done
done

# Our .xlsx through readers that are not ours: every cell as exportar's CSV
# has it (texts equal, numbers equal as numbers), and what they save again
# (Gnumeric's indented .xlsx and its .ods, openpyxl's shared strings) comes back.
run exportar datos.orv propia.xlsx
env LC_ALL=C.UTF-8 "$binary" exportar datos.orv esperado.csv
ssconvert propia.xlsx gnumeric.csv >ssconvert.log 2>&1 || fail "ssconvert: $(cat ssconvert.log)"
[ ! -s ssconvert.log ] || fail "ssconvert complained about our .xlsx: $(head -5 ssconvert.log)"
/usr/bin/python3 - esperado.csv propia.xlsx gnumeric.csv <<'PY' || fail "a reader saw other cells"
import csv, sys
import openpyxl

def rows_of_csv(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        return [row for row in csv.reader(f)]

def same(expected, got):
    if got is None or got == "":
        return expected == ""
    if isinstance(got, str) and got == expected:
        return True
    try:
        return float(expected) == float(got)
    except ValueError:
        return False

expected = rows_of_csv(sys.argv[1])
sheet = openpyxl.load_workbook(sys.argv[2], read_only=True).worksheets[0]
readers = {"openpyxl": [list(r) for r in sheet.iter_rows(values_only=True)], "ssconvert": rows_of_csv(sys.argv[3])}
bad = 0
for name, rows in readers.items():
    if len(rows) != len(expected):
        print(f"{name}: {len(rows)} rows, expected {len(expected)}")
        bad += 1
        continue
    for r, (want, got) in enumerate(zip(expected, rows), 1):
        got = list(got) + [None] * (len(want) - len(got))
        for c, w in enumerate(want):
            if not same(w, got[c]):
                bad += 1
                if bad < 10:
                    print(f"{name}: row {r} column {c + 1}: {got[c]!r}, expected {w!r}")
sys.exit(1 if bad else 0)
PY
echo "ok: our .xlsx read by ssconvert and openpyxl"
ssconvert propia.xlsx gnumeric.xlsx >/dev/null 2>&1 || fail "ssconvert to .xlsx"
back gnumeric.xlsx datos.orv "our .xlsx saved by Gnumeric as .xlsx"
ssconvert propia.xlsx gnumeric.ods >/dev/null 2>&1 || fail "ssconvert to .ods"
back gnumeric.ods datos.orv "our .xlsx saved by Gnumeric as .ods"
/usr/bin/python3 -c 'import openpyxl, sys; openpyxl.load_workbook(sys.argv[1]).save(sys.argv[2])' propia.xlsx openpyxl.xlsx
back openpyxl.xlsx datos.orv "our .xlsx saved by openpyxl"

# es_UY: ";" and decimal commas; Calc's defaults read the numbers as numbers.
env LC_ALL=es_UY.UTF-8 "$binary" exportar datos.orv es.csv
head -1 es.csv | grep -q '^Nombre;Domicilio;' || fail "es_UY: the export does not use ';'"
calc es_UY.UTF-8 --infilter="$(opening)" --convert-to ods es.csv
calc es_UY.UTF-8 --convert-to "$(saving 59)" --outdir pyc es.ods
back pyc/es.csv datos.orv "es_UY: saved with ';'"
calc es_UY.UTF-8 --convert-to "$(saving 44)" --outdir coma es.ods
grep -q '"61,125"' coma/es.csv || fail "es_UY: no quoted decimal comma in the ',' save"
back coma/es.csv datos.orv "es_UY: saved with ','"
calc es_UY.UTF-8 --convert-to "$(saving 59 1)" --outdir w1252 es.ods
back w1252/es.csv datos.orv "es_UY: saved in Windows-1252 with ';'"
grep -q 'se lee como Windows-1252' err.txt || fail "es_UY: the Windows-1252 file was not said so"
# A CSV with decimal points, its numbers read as numbers (language English),
# saved with the locale's decimal commas.
env LC_ALL=C.UTF-8 "$binary" exportar datos.orv puntos.csv
calc es_UY.UTF-8 --infilter="$(opening 1033)" --convert-to ods puntos.csv
calc es_UY.UTF-8 --convert-to "$(saving 59)" --outdir numeros puntos.ods
grep -q ';61,125;' numeros/puntos.csv || fail "es_UY: the numbers were not saved with decimal commas"
back numeros/puntos.csv datos.orv "es_UY: numbers as numbers, saved with decimal commas"
# The tenth employee's row cleared with Delete: saved as bare separators.
awk -F';' 'NR == 11 {line = ""; for (i = 1; i < NF; i++) line = line ";"; print line "\r"; next} {print}' es.csv > vaciada.csv
calc es_UY.UTF-8 --infilter="$(opening)" --convert-to ods vaciada.csv
calc es_UY.UTF-8 --convert-to "$(saving 59)" --outdir v vaciada.ods
grep -q '^;;;;;;;;;;;;;;;;' v/vaciada.csv || fail "es_UY: the cleared row is not bare separators"
{ head -c $((9 * 318)) datos.orv; tail -c +$((10 * 318 + 1)) datos.orv; } > sin-decimo.orv
back v/vaciada.csv sin-decimo.orv "es_UY: a row cleared"
echo "PASS"
