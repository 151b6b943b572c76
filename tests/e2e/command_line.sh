#!/usr/bin/env bash
# The three commands of the real program from a shell without any display:
# importar, exportar and imprimir, their messages and exit statuses.
#   bash command_line.sh <path-to-empleados>
set -euo pipefail
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home"
export HOME=$work/home XDG_RUNTIME_DIR=$work/home LC_ALL=C.UTF-8
unset LANG LC_NUMERIC
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
# The program with no X server, no Wayland and no Qt platform chosen.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "$@"; }
status() { set +e; run "$@" >out.txt 2>err.txt; echo $?; set -e; }

header='Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,Horas Extras,Adelantos pedidos,Precio H. Común,Precio H. Extra'
printf '%s\r\n%s\r\n%s\r\n' "$header" \
  'María Peña,"Rivera 1234, apto. 5",099 123 456,Cajera,1.234.567-8,3/4/1980,1/2/2020,160,10,1000,50,75' \
  'Juan Pérez,Colonia 800,098 000 111,Cadete,4.567.890-1,5/6/1999,1/3/2024,1,0,0,100.10,0' > nuevos.csv
: > datos.orv

[ "$(status importar datos.orv nuevos.csv)" = 0 ] || fail "importar: $(cat err.txt)"
[ ! -s err.txt ] || fail "importar wrote: $(cat err.txt)"
[ "$(stat -c %s datos.orv)" = $((2 * 318)) ] || fail "importar did not add two records"

[ "$(status exportar datos.orv)" = 0 ] || fail "exportar: $(cat err.txt)"
mv out.txt salida.csv
[ "$(head -1 salida.csv)" = "$header,Sueldo Bruto,\"I.R.P. (3,25%)\",DISSE (3%),B.P.S. (13%),Sueldo Líquido"$'\r' ] \
  || fail "header: $(head -1 salida.csv)"
grep -q '^María Peña,"Rivera 1234, apto. 5",.*,160,10,1000,50,75,8750.00,284.38,262.50,1137.50,6065.63'$'\r''$' salida.csv \
  || fail "María's row: $(sed -n 2p salida.csv)"
grep -q '^Juan Pérez,.*,1,0,0,100.1,0,100.10,3.25,3.00,13.01,80.83'$'\r''$' salida.csv || fail "Juan's row"

# Exported and imported again: the same records.
: > copia.orv
[ "$(status importar copia.orv salida.csv)" = 0 ] || fail "importar the export: $(cat err.txt)"
[ "$(status exportar copia.orv copia.csv)" = 0 ] || fail "exportar the copy"
cmp -s salida.csv copia.csv || fail "the round trip changed the rows"

[ "$(status imprimir datos.orv --pdf listado.pdf --fuente 'Liberation Mono' --tamaño 9)" = 0 ] \
  || fail "imprimir: $(cat err.txt)"
[ ! -s err.txt ] || fail "imprimir wrote: $(cat err.txt)"
text=$(pdftotext -layout listado.pdf - | tr -s ' ')
for line in "IMPRESIÓN DE EMPLEADOS" "Nombre Completo : María Peña" "SUELDO LIQUIDO : $ 6065.63" \
            "Nombre Completo : Juan Pérez" "SUELDO LIQUIDO : $ 80.83"; do
  grep -qF "$line" <<<"$text" || fail "the PDF lacks '$line'"
done
pdffonts listado.pdf | grep -q LiberationMono || fail "the PDF is not in Liberation Mono"

# A refused row: reported with its line and column, and nothing written.
cp datos.orv antes.orv
printf '%s\r\nAna,,,,,,,"12,5 h",0,0,0,0\r\n' "$header" > malo.csv
[ "$(status importar datos.orv malo.csv)" = 1 ] || fail "a bad row was not refused"
grep -qx 'malo.csv:2:8: «Horas Comunes» no es un número válido: «12,5 h»' err.txt || fail "bad row: $(cat err.txt)"
cmp -s datos.orv antes.orv || fail "a refused import changed the data file"

[ "$(status exportar falta.orv)" = 1 ] || fail "a missing file did not fail"
grep -qx 'empleados: falta.orv: File not found. No hay ningún archivo con ese nombre.' err.txt \
  || fail "missing file: $(cat err.txt)"

[ "$(status listar datos.orv)" = 2 ] || fail "an unknown command did not exit with 2"
grep -q '^Uso: empleados exportar' err.txt || fail "no usage for an unknown command"
[ "$(status --help)" = 0 ] && grep -q 'imprimir' out.txt || fail "--help"
[ "$(status --version)" = 0 ] && grep -qx 'empleados 1.0.0' out.txt || fail "--version"
echo "PASS"
