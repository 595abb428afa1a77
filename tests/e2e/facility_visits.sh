#!/usr/bin/env bash
# The base's other facilities as a player reaches them, over the sample
# Data/: a new game walks from the leader's seat to the facility keeper, and
# each facility of one group is opened from the keeper's talk (its page and
# row), seen (the base's sky gone, its task in the trace) and left again by
# its cancel until the base comes back. Group "story": the event scene, the
# event viewer, the item-world gate, the hospital, the skills
# and the music list. Group "shops": the colours, the classes, the
# committee, the exchange, the save icons, the one-time shop, the class
# prices, the special shop and the squads. Checks by the
# task trace (ZANT_TRACE_TASKS), the script and talk trace
# (ZANT_TRACE_SCRIPTS) and pixels read back; waits count the game loop's
# passes, never seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
group=$5
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1
started=$(date +%s)

# name, facility type, keeper page, row on the page, task.
case $group in
  story)
    visits=("event scene:300:0:6:53" "event viewer:281:1:0:51" "item world:60:1:1:15"
            "hospital:80:1:3:12" "skills:120:1:4:13" "music:130:1:5:37") ;;
  shops)
    visits=("colours:140:1:6:38" "classes:150:2:0:39" "committee:160:2:1:41" "exchange:190:2:2:42"
            "save icons:210:2:3:44" "one-time shop:220:2:4:45" "class prices:260:2:6:40"
            "special shop:310:3:0:54" "squads:1500:3:1:57") ;;
  *) echo "unknown group $group"; exit 2 ;;
esac

before=$failures
if start "$group"; then
  if new_game "$group"; then
    for entry in "${visits[@]}"; do
      IFS=: read -r name type page row task <<<"$entry"
      bases=$(count_of "task: 7")
      visit "$name" "$type" "$page" "$row" "$task" || break
      if [ "$type" = 300 ]; then
        # The event scene draws the current terrain under its sky, as the
        # base does, and takes no input: its script opens the base again.
        at_base "$name" $((bases + 1)) || break
      else
        check "the $name" not_base
        leave "$name" || break
      fi
    done
  fi
fi
close_game "$group" "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
