# Bash completion for zarv: its options, the values each takes, and file
# names where a word names a file. Loaded by bash-completion, whose
# helpers it uses, the first time zarv's words are completed.

_zarv()
{
    local cur prev words cword split
    _init_completion -s || return

    # The words after --batch or --adif are files; otherwise locators or
    # a position, which have nothing to complete. After "--" no word is an
    # option.
    local i files=false
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --batch | --adif | --adif=* | --edi | --edi=*) files=true ;;
            --)
                [[ $files == true ]] && _filedir
                return
                ;;
        esac
    done

    # The value of an option, after "=" or as the next word.
    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'table json csv geojson kml' -- "$cur"))
            return
            ;;
        --units)
            COMPREPLY=($(compgen -W 'km mi nmi' -- "$cur"))
            return
            ;;
        --earth)
            # Or a radius in km, which is typed.
            COMPREPLY=($(compgen -W 'sphere wgs84' -- "$cur"))
            return
            ;;
        --precision)
            COMPREPLY=($(compgen -W '2 4 6 8 10' -- "$cur"))
            return
            ;;
        --from)
            # A locator, or - for your own (OWNZARV).
            COMPREPLY=($(compgen -W '-' -- "$cur"))
            return
            ;;
        --output)
            _filedir
            return
            ;;
        --features)
            # A list by commas: the kinds after the last comma.
            local done=${cur%${cur##*,}}
            COMPREPLY=($(compgen -P "$done" -W 'square centre position short_path long_path stations greyline error' -- "${cur##*,}"))
            compopt -o nospace
            return
            ;;
        --rule)
            COMPREPLY=($(compgen -W 'iaru truncate commenced round' -- "$cur"))
            return
            ;;
        --repeats)
            COMPREPLY=($(compgen -W 'none day mode day-mode' -- "$cur"))
            return
            ;;
        --edi)
            # Its value is only ever after "="; the next word is a file.
            if [[ $split == true ]]; then
                COMPREPLY=($(compgen -W 'fill replace check' -- "$cur"))
                return
            fi
            ;;
        --multiplier)
            # A number, typed.
            return
            ;;
        --separator)
            COMPREPLY=($(compgen -W ', ; tab' -- "$cur"))
            return
            ;;
        --within | --date | --columns)
            # A distance or a day, typed.
            return
            ;;
        --adif)
            # Its value is only ever after "="; the next word is a file.
            if [[ $split == true ]]; then
                COMPREPLY=($(compgen -W 'fill replace' -- "$cur"))
                return
            fi
            ;;
    esac
    # A value after "=" for an option that takes none.
    [[ $split == true ]] && return

    if [[ $cur == -* ]]; then
        # Every option is long: where the words are files, one that begins
        # with a single "-" is a file, and "-" alone begins a file or an
        # option.
        if [[ $files == true && $cur != --* ]]; then
            _filedir
            [[ $cur != - ]] && return
        fi
        # An option that takes a value is offered with its "=".
        local options
        options=($(compgen -W '--format= --long-path --units= --earth=
            --locate --precision= --from= --batch --adif --adif= --within=
            --sun --date= --output= --quiet --features= --columns= --separator=
            --edi --edi= --rule= --multiplier= --repeats= --score --help --version
            --' -- "$cur"))
        COMPREPLY+=("${options[@]}")
        [[ ${options-} == *= ]] && compopt -o nospace
        return
    fi

    if [[ $files == true ]]; then
        _filedir
    fi
} &&
    complete -F _zarv zarv
