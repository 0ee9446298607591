# bash completion for fennwick-cli: its commands, each command's options, the values of the
# options that take a few words, and the project titles of the database (fennwick-cli list).

_fennwick_cli_titles() {
    # The database the command line names with --data-dir, else the settings file's one.
    local title
    while IFS= read -r title; do
        [[ $title == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$title")")
    done < <(fennwick-cli "${data_dir[@]}" list 2> /dev/null)
}

_fennwick_cli() {
    local cur prev words cword
    _init_completion || return

    local -r commands="list new run report settings delete compact"
    local -r sheet_options="--dir --pictures --no-pictures --picture-filter --type --min-kb
        --max-kb --downloads --depth --scope --existing --restore-dirs --flat --retry-failed
        --no-retry-failed --user --password-file --make-default --responsive-pictures
        --no-responsive-pictures --obey-robots --no-obey-robots --host-connections
        --host-delay-ms --cookies --no-cookies --cookies-file"
    # The options of the whole program that matter only to the commands that send requests.
    local -r identity="--user-agent --proxy"
    local -r valued="--data-dir --user-agent --proxy --crawlers --dir --picture-filter --type
        --min-kb --max-kb --downloads --depth --scope --existing --user --password-file
        --host-connections --host-delay-ms --cookies-file"

    local command="" position=0 i word
    local -a data_dir=()
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        case $word in
            --data-dir=*) data_dir=("$word") ;;
            --data-dir) data_dir=(--data-dir "${words[i + 1]}") ;;
        esac
        if [[ $word == -* ]]; then
            [[ " "$valued" " == *[[:space:]]"$word"[[:space:]]* ]] && ((i++))
        elif [[ -z $command ]]; then
            command=$word
        else
            ((position++))
        fi
    done

    case $prev in
        --data-dir | --dir)
            _filedir -d
            return
            ;;
        --password-file | --cookies-file)
            _filedir
            return
            ;;
        --scope)
            COMPREPLY=($(compgen -W "all site subfolder" -- "$cur"))
            return
            ;;
        --existing)
            COMPREPLY=($(compgen -W "rename overwrite resume" -- "$cur"))
            return
            ;;
        --crawlers | --picture-filter | --type | --min-kb | --max-kb | --downloads | --depth | --user | \
            --host-connections | --host-delay-ms | --user-agent | --proxy)
            return
            ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --data-dir $identity --help --version" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        local options="--data-dir --help"
        case $command in
            new) options+=" $identity $sheet_options --crawlers --no-run" ;;
            run) options+=" $identity --crawlers" ;;
            settings) options+=" $sheet_options" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command:$position in
        run:0 | report:0 | settings:0 | delete:0) _fennwick_cli_titles ;;
        report:1) _filedir ;;
    esac
}

complete -F _fennwick_cli fennwick-cli
