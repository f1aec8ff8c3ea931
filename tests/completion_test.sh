#!/usr/bin/env bash
# The shell completions as installed, run by CTest:
#   completion_test.sh BUILD_DIR SOURCE_DIR
# zarv is installed into a scratch prefix. There bash-completion loads
# the bash completion by itself, from the folder it looks in, and the
# completion is driven as bash drives it (COMP_WORDS, COMP_CWORD,
# COMP_LINE, COMP_POINT) for a table of command lines, in a folder of a
# few files; compinit finds the zsh completion in the folder it is
# installed to and registers it for zarv. The options each completion
# offers are the options zarv --help names, and every option of the
# program's tables is among those.
# Exit status 77 means the check could not run here (a shell is missing).
set -euo pipefail

build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
# A check that fails, the others still run.
failures=0
failed() { echo "$*" >&2; failures=$((failures + 1)); }

bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "bash-completion is not installed" >&2; exit 77; }
command -v zsh >/dev/null || { echo "zsh is not installed" >&2; exit 77; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
bash_file=$prefix/share/bash-completion/completions/zarv
zsh_dir=$prefix/share/zsh/vendor-completions
[ -f "$bash_file" ] || fail "no bash completion installed as share/bash-completion/completions/zarv"
[ -f "$zsh_dir/_zarv" ] || fail "no zsh completion installed as share/zsh/vendor-completions/_zarv"

# The options zarv names in its help: "  --name" at the start of a line,
# but "--" itself.
"$prefix/bin/zarv" --help >"$scratch/help"
sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p' "$scratch/help" | LC_ALL=C sort -u >"$scratch/help-options"
[ "$(wc -l <"$scratch/help-options")" -ge 10 ] ||
  fail "zarv --help names too few options to be read: $(cat "$scratch/help-options")"

# Every option of the options table, and every mode asked for by its
# option alone, is in the help.
{
  sed -n '/^const Option options\[\] = {/,/^};/s/^ *{"\([a-z][a-z-]*\)",.*/--\1/p' \
    "$source/cli/run/options.cpp"
  sed -n 's/^ *m\.option = "\([a-z][a-z-]*\)";.*/--\1/p' "$source/cli/run/modes.cpp"
} | LC_ALL=C sort -u >"$scratch/table-options"
[ "$(wc -l <"$scratch/table-options")" -ge 10 ] ||
  fail "the options table reads as too few options: $(cat "$scratch/table-options")"
missing=$(LC_ALL=C comm -23 "$scratch/table-options" "$scratch/help-options")
[ -z "$missing" ] || fail "options of the program that zarv --help does not name: $missing"

# The folder the file names are completed in; a name that begins with "-"
# is a file's where the words are files, as every option of zarv is long.
work=$scratch/work
mkdir -p "$work/logs" "$scratch/home" "$scratch/no-user-completions"
touch "$work/log.adi" "$work/pairs.txt" "$work/-dash.adi"

# Each case: the line up to the cursor, the words offered (sorted, one
# blank apart), and "nospace" where no blank may follow the word.
cat >"$scratch/cases" <<'END'
zarv --format=|csv geojson json kml table|
zarv --format |csv geojson json kml table|
zarv --format=g|geojson|
zarv --format=x||
zarv --units=|km mi nmi|
zarv --units=n|nmi|
zarv --units |km mi nmi|
zarv --adif=|fill replace|
zarv --edi --repeats=|day day-mode mode none|
zarv --edi --repeats=d|day day-mode|
zarv --edi --rep|--repeats=|nospace
zarv --adif=r|replace|
zarv --earth=|sphere wgs84|
zarv --earth=w|wgs84|
zarv --precision=|10 2 4 6 8|
zarv --precision=1|10|
zarv --from=|-|
zarv --within=||
zarv --date=||
zarv --date ||
zarv --output=|-dash.adi log.adi logs pairs.txt|
zarv --output=p|pairs.txt|
zarv --output |-dash.adi log.adi logs pairs.txt|
zarv --batch |-dash.adi log.adi logs pairs.txt|
zarv --batch pairs.txt |-dash.adi log.adi logs pairs.txt|
zarv --batch --format=csv l|log.adi logs|
zarv --adif |-dash.adi log.adi logs pairs.txt|
zarv --adif=fill l|log.adi logs|
zarv --adif fi||
zarv --batch -- p|pairs.txt|
zarv --batch -d|-dash.adi|
zarv --adif=replace -da|-dash.adi|
zarv --edi log.adi -d|-dash.adi|
zarv --batch -- -d|-dash.adi|
zarv --adif -- -|-dash.adi|
zarv --score --edi -d|-dash.adi|
zarv --batch --fo|--format=|nospace
zarv --adif --q|--quiet|
zarv -d||
zarv --batch -x||
zarv ||
zarv IO91WM ||
zarv p||
zarv -- --f||
zarv --long-path=||
zarv --lo|--locate --long-path|
zarv --fo|--format=|nospace
zarv --q|--quiet|
zarv --ou|--output=|nospace
zarv --su|--sun|
zarv --he|--help|
END

# bash, with nothing of the user's or the machine's own completions: the
# installed prefix is the one folder bash-completion looks in.
cat >"$scratch/drive.bash" <<'END'
source "$1" || { echo "bash-completion did not load" >&2; exit 1; }
cd "$2" || exit 1
__load_completion zarv || { echo "bash-completion finds no completion for zarv" >&2; exit 1; }
registered=$(complete -p zarv) || { echo "complete -p zarv: no completion" >&2; exit 1; }
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registered")
declare -F "$function" >/dev/null || { echo "no function in '$registered'" >&2; exit 1; }

# compopt works only while readline completes; what it is asked is kept.
compopt() { compopt_asked+=" $*"; }

# The words of a line as readline splits them, at blanks, with every "="
# a word of its own; the last is the one at the cursor.
complete_line() {
    local line=$1 word= c i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        case $c in
            ' ') [[ -n $word ]] && COMP_WORDS+=("$word"); word= ;;
            '=') [[ -n $word ]] && COMP_WORDS+=("$word"); COMP_WORDS+=("="); word= ;;
            *) word+=$c ;;
        esac
    done
    if [[ -n $word || $line == *' ' ]]; then
        COMP_WORDS+=("$word")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    compopt_asked=
    "$function" zarv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
}

failures=0
while IFS='|' read -r line want want_space; do
    complete_line "$line"
    space=
    [[ $compopt_asked == *'-o nospace'* ]] && space=nospace
    if [[ $offered != "$want" || $space != "$want_space" ]]; then
        printf "'%s': offered '%s' %s, not '%s' %s\n" "$line" "$offered" "$space" "$want" "$want_space" >&2
        failures=$((failures + 1))
    fi
done <"$3"

# Every option, as offered after "--".
complete_line 'zarv --'
printf '%s\n' "${COMPREPLY[@]}" | sed 's/=$//' | grep -vx -- -- | LC_ALL=C sort -u >"$4"
exit $((failures > 0))
END
env -i PATH="$PATH" HOME="$scratch/home" XDG_DATA_DIRS="$prefix/share" \
  BASH_COMPLETION_USER_DIR="$scratch/no-user-completions" \
  bash --norc --noprofile "$scratch/drive.bash" "$bash_completion" "$work" \
  "$scratch/cases" "$scratch/bash-options" ||
  failed "the bash completion failed the cases above"
LC_ALL=C diff -u "$scratch/help-options" "$scratch/bash-options" >&2 ||
  failed "the bash completion's options are not the options of zarv --help (+ offered, - not)"

# zsh, with compinit finding the installed folder alone of folders of
# completions: it registers _zarv for zarv, and _zarv loads.
env -i PATH="$PATH" HOME="$scratch/home" zsh -fc '
  fpath=("$1" ${fpath:#*/(vendor-completions|site-functions)})
  autoload -U compinit && compinit -u -D || exit 1
  [[ ${_comps[zarv]-} == _zarv ]] || { print -u2 "compinit did not register _zarv for zarv"; exit 1 }
  autoload +X _zarv || { print -u2 "_zarv does not load"; exit 1 }
  (( ${+functions[_zarv]} )) || { print -u2 "_zarv is not defined"; exit 1 }
  [[ $functions_source[_zarv] == "$1/_zarv" ]] ||
    { print -u2 "_zarv comes from $functions_source[_zarv], not the installed $1/_zarv"; exit 1 }
' zsh "$zsh_dir" || fail "the zsh completion does not load"

# The same cases in an interactive zsh on a pseudo-terminal, the line
# typed and Tab pressed: compadd, wrapped, prints each word it offers, and
# the shell ends once the completion has. zsh offers an option's name
# without its "=", which it adds once the word is chosen.
cat >"$scratch/drive.zsh" <<'END'
zmodload zsh/zpty || exit 1
cd $2 || exit 1
complete_line() {
  zpty z zsh -f -i || return 1
  zpty -w z "PS1=''; RPROMPT=''; unsetopt zle_bracketed_paste"
  zpty -w z "fpath=(${(q)1} \${fpath:#*/(vendor-completions|site-functions)})"
  zpty -w z 'autoload -U compinit && compinit -u -D'
  zpty -w z 'zstyle ":completion:*" insert-tab false'
  # The marks are written in two pieces, so that the terminal's echo of
  # these lines holds neither.
  zpty -w z 'compadd() {
    if (( ${@[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
    local -a hits; builtin compadd -A hits "$@"
    local h; for h in $hits; do print -r -- "OFF""ERED<$h>"; done
    builtin compadd "$@"
  }'
  zpty -w z 'completed() { print -r -- "COMP""LETED"; exit }; comppostfuncs=(completed)'
  zpty -w z 'bindkey "^I" complete-word'
  zpty -n -w z "$2"$'\t'
  local out= chunk tries=0
  while [[ $out != *COMPLETED* ]] && (( tries++ < 400 )); do
    if zpty -r -t z chunk; then out+=$chunk; else sleep 0.05; fi
  done
  zpty -d z
  [[ $out == *COMPLETED* ]] || { print -u2 -r -- "'$2': the completion did not end"; return 1 }
  offered=(${(f)"$(print -r -- $out | grep -ao 'OFFERED<[^>]*>' | sed 's/^OFFERED<//; s/>$//' | LC_ALL=C sort -u)"})
}

failures=0
while IFS='|' read -r line want space; do
  complete_line $1 $line || { (( failures++ )); continue }
  want=${want//=/}
  if [[ ${(j: :)offered} != $want ]]; then
    print -u2 -r -- "'$line': offered '${(j: :)offered}', not '$want'"
    (( failures++ ))
  fi
done <$3
complete_line $1 'zarv --' || exit 1
print -rl -- ${offered:#--} >$4
exit $(( failures > 0 ))
END
env -i PATH="$PATH" HOME="$scratch/home" \
  zsh -f "$scratch/drive.zsh" "$zsh_dir" "$work" "$scratch/cases" "$scratch/zsh-options" ||
  failed "the zsh completion failed the cases above"
LC_ALL=C diff -u "$scratch/help-options" "$scratch/zsh-options" >&2 ||
  failed "the zsh completion's options are not the options of zarv --help (+ offered, - not)"
[ "$failures" -eq 0 ]
