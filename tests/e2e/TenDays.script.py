#!/usr/bin/env python3
# Writes TenDays.script.json: a player who plays day after day from a new save until day 11
# begins. One repeat round plays one day: close whatever shows (level-up screen, machine and
# tutorial popups, the daily reward panel, the mill screen's lesson), cut the day's forest (in
# as many stays in the harvester as it takes: on the first day the saw heats, the blade breaks
# and is repaired for free in the upgrade centre, later a broken blade is bought back there,
# and an overheat sends the player out until the dock takes them again), plant the cut
# forest's spots, carry the logs to the sell point, collect the money, then wait for the night
# and the next day's intro. Every step waits on what is on screen, and a popup that shows on
# the way ends the wait, is closed, and the step goes on.
#
#   tests/e2e/TenDays.script.py > tests/e2e/TenDays.script.json
import json

T = [0.0]  # the clock of the round being written


def ev(d, dt=0.1):
    """An event `dt` seconds after the one before."""
    T[0] += dt
    e = {"at": round(T[0], 2)}
    e.update(d)
    return e

POP = "UI/HUDCanvas/PopupScreen/Window/"
DAYTEXT = "Day/DayCanvas/Widget/DayText"
PANELS = ["DebarkerPanel", "CantPanel", "ResawPanel", "PlanterPanel", "HousePanel", "ForkliftPanel",
          "AutoHarvesterPanel", "MagnetPanel"]

MILLBTN = "UI/HUDCanvas/MachineUpgradeHUD/TutorialParent/MachineUpgradeButton"
MILLUPG = "MachineUpgradeCanvas/Window/Container/MachineUpgradePanel#1/Unlocked/Buttons/TutorialPanel/UpgradeButton"

def cond_click(path, until, times=3, gap=0.6):
    # clicks `path` until `until` holds; skipped at once when it already holds
    return ev({"repeat": [{"at": gap, "click": path}, {"at": gap + 0.05, "wait": until, "for": 2}],
               "until": until, "times": times})

def clear():
    out = []
    out.append(ev({"joystick": [0, 0]}))
    # the level-up screen: tap through the stages, then claim (a tap hides the tap area until
    # the card it shows has landed)
    out.append(ev({"repeat": [{"at": 0.3, "click": "RewardCanvas/Stage2/TapArea"},
                              {"at": 0.35, "wait": ["active:RewardCanvas/ClaimButton", "active:RewardCanvas/Stage2/TapArea"], "for": 3}],
                   "until": ["active:RewardCanvas/ClaimButton", "inactive:RewardCanvas/Stage2/TapArea"], "times": 12}))
    out.append(cond_click("RewardCanvas/ClaimButton", "inactive:RewardCanvas/ClaimButton", gap=0.8))
    for p in PANELS:
        out.append(cond_click(POP + p + "/Close", "inactive:" + POP + p))
    out.append(cond_click(POP + "GearPanel/Collect", "inactive:" + POP + "GearPanel"))
    # the mill screen's lesson: its button, the guided upgrade when it can be paid, then away
    out.append(ev({"repeat": [{"at": 0.6, "click": MILLBTN},
                              {"at": 0.65, "wait": "shown:MachineUpgradeCanvas/Window/CloseButton", "for": 5},
                              {"at": 1.5, "click": "MachineUpgradeCanvas/Window/CloseButton"}],
                   "until": "inactive:" + MILLBTN + "/Hand", "times": 2}))
    out.append(cond_click("DailyRewards/DailyRewardsPanel/Window/ClaimButton", "inactive:DailyRewards/DailyRewardsPanel", gap=0.5))
    return out


COCKPIT = "HarvesterDock/Track/Harvester/Pivot/Cockpit"
POPUPS = ["active:RewardCanvas/Stage2/TapArea", "active:RewardCanvas/ClaimButton",
          "active:DailyRewards/DailyRewardsPanel/Window/ClaimButton"] + \
         ["active:" + POP + p for p in PANELS] + ["active:" + POP + "GearPanel"]
# Full swings of the boom from stop to stop at the near, the far and the farthest reach (the
# corner tree): the turn stops at its limit, so each swing covers the row however long the
# cuts on the way take.
SWEEP = [[0.25, 0, 4], [-0.25, 0, 8], [0.25, 0, 8], [-0.25, 0.27, 8], [0.25, 0.27, 8], [-0.25, 0.27, 8],
         [0.25, 0.8, 8], [-0.25, 0.8, 8]]

def sweep_round():
    r, t = [], 0.0
    for x, y, d in SWEEP:
        r.append({"at": round(t, 2), "joystick": [x, y], "for": d})
        t += d + 0.05
    return r

BROKEN = "HarvesterDock/Sign/Repair"
UPG = "UpgradeCanvas/Window/"
REPAIR = UPG + "Content/RepairPanel/Main/"
# The first repair is the blade lesson's: free, its buy button lifted onto the tutorial panel.
LESSON = REPAIR + "TutorialPanel"
# any toast while cutting: the forest is done, or a tree too hard for the blade sent the player out
TOAST = "changed:UI/HUDCanvas/Toast/Panel/Text"

def back_out(unless=()):
    # out of the harvester (skipped when already out, or when one of `unless` holds)
    return ev({"repeat": [{"at": 0.5, "click": "UI/HarvesterCanvas/BackButton"}, {"at": 0.55, "wait": "inactive:" + COCKPIT, "for": 4}],
               "until": ["inactive:" + COCKPIT] + list(unless), "times": 3})

def repair():
    # a broken blade: out of the harvester, buy the repair in the upgrade centre
    out = [back_out()]
    out += go("UpgradeCenter/Zone", 0.5, 25)
    out.append(ev({"wait": ["interactable:" + LESSON + "/BuyButton", "interactable:" + REPAIR + "BuyView/BuyButton"], "for": 15}))
    out.append(ev({"repeat": [{"at": 0.3, "click": LESSON + "/BuyButton"}, {"at": 0.35, "wait": "inactive:" + LESSON, "for": 5}],
                   "until": "inactive:" + LESSON, "times": 2}))
    out.append(ev({"repeat": [{"at": 0.3, "click": REPAIR + "BuyView/BuyButton"}, {"at": 0.35, "wait": "inactive:" + BROKEN, "for": 5}],
                   "until": "inactive:" + BROKEN, "times": 2}))
    out.append(ev({"click": UPG + "CloseButton"}, 1.0))
    out.append(ev({"joystick": [0, 0]}, 1.0))
    out += clear()
    return out

def visit():
    # One stay in the harvester: a broken blade is repaired first; the loader backs out of the
    # dock's zone (after an overheat the dock takes it again only when it drives in anew), docks,
    # and sweeps until the harvester lets it go. A toast instead of the cockpit means nothing is
    # left to cut today (or, before the first task is claimed, that the logs go to the sell point).
    out = clear()
    out.append(ev({"repeat": nested(repair), "until": "inactive:" + BROKEN, "times": 2}))
    out.append(ev({"joystick": [0, -1], "for": 1.5}))
    out.append(ev({"joystick": [0, 0]}, 1.6))
    # the toast shows for a moment only: nothing stands between the drive in and the waits for it
    out.append(ev({"steer": "HarvesterDock", "within": 0.8, "for": 25}))
    out.append(ev({"wait": ["arrived", "active:" + COCKPIT, TOAST] + POPUPS, "for": 26}))
    # a popup stops the loader: no steer left holding on, the next visit starts by closing it
    out.append(ev({"joystick": [0, 0]}, 0.02))
    out.append(ev({"wait": ["active:" + COCKPIT, TOAST] + POPUPS, "for": 20}))
    # a popup on the way ends the sweep, is closed, and the sweep goes on
    out.append(ev({"repeat": nested(lambda: [{"at": 0, "repeat": sweep_round(), "times": 3,
                                              "until": ["inactive:" + COCKPIT, "active:" + BROKEN] + POPUPS}] + clear()),
                   "until": ["inactive:" + COCKPIT, "active:" + BROKEN], "times": 3}))
    # a blade that breaks after the lesson leaves the player in the harvester: out, to repair it
    out.append(back_out(["inactive:" + BROKEN]))
    return out

def cut():
    # Visits until a toast says the forest is done, or the swings reach no more trees (the
    # loader is still in the harvester: what stays uncut waits for another day).
    out = [ev({"repeat": nested(visit), "until": [TOAST, "active:" + COCKPIT, "changed:" + DAYTEXT], "times": 12})]
    out.append(back_out())
    out += clear()
    return out

LOGS = ["Log_1", "Log_2", "SLog"]
STACK = "Yard/Loader/Cab/LoaderStack/"
MONEY = "Mill/SellPoint/MoneyPoint/"

def nested(build, t0=0.1):
    # events built on a fresh clock, for a repeat's round
    saved = T[0]
    T[0] = t0
    r = build()
    T[0] = saved
    return r

def go(target, within, secs, **kw):
    out = []
    s = {"steer": target, "within": within, "for": secs}
    s.update(kw)
    out.append(ev(s))
    out.append(ev({"wait": ["arrived"] + POPUPS, "for": secs + 1}))
    out += clear()
    s = dict(s)
    s["for"] = 6
    out.append(ev(s))
    out.append(ev({"wait": ["arrived"] + POPUPS, "for": 7}))
    return out

def money_round():
    out = clear()
    out += go(MONEY + "Stack", 0.3, 4)
    out += go(MONEY + "Pad", 0.3, 4)
    return out

def collect_money():
    return ev({"repeat": nested(money_round), "until": "inactive:" + MONEY + "Stack/Money", "times": 8})

def deliver():
    out = go("Mill/SellPoint", 0.7, 20)
    for l in LOGS:
        out.append(ev({"wait": ["inactive:" + STACK + l] + POPUPS, "for": 20}))
    out += clear()
    out.append(collect_money())
    out += clear()
    return out

def trip():
    out = []
    out += go("Forest/ParkingSpot", 0.5, 20)
    # the logs fly into the bucket while the loader stands on the spot
    out.append(ev({"joystick": [0, 0]}, 3.0))
    out += deliver()
    return out

def haul():
    out = []
    # logs the loader took on the way (its road to the planter crosses the parking spot) first
    for l in LOGS:
        out.append(ev({"repeat": nested(deliver), "until": ["inactive:" + STACK + l, "changed:" + DAYTEXT], "times": 2}))
    for l in LOGS:
        out.append(ev({"repeat": nested(trip), "until": ["inactive:Forest/ParkingSpot/Stack/" + l, "changed:" + DAYTEXT], "times": 4}))
    return out

SPOTS = [0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11]
READY = "active:UI/HUDCanvas/SidePanel/MapView/MapButton"

PLANTED = "active:Forest/PlantableForest/Spot_%d/Plant"

def spot(s):
    def build():
        out = clear()
        out.append(ev({"steer": "Forest/PlantableForest/Spot_%d" % s, "within": 0.5, "for": 6, "from": "PlanterPoint/Planter"}))
        # the planter heads home by itself once the last spot is planted: the steer ends there
        out.append(ev({"wait": ["arrived", PLANTED % s] + POPUPS, "for": 7}))
        out.append(ev({"joystick": [0, 0]}, 0.02))
        return out
    # a spot the planter already drove over is skipped
    return ev({"repeat": nested(build), "until": PLANTED % s, "times": 3})

def plant():
    out = go("PlanterPoint", 0.8, 30)
    out.append(ev({"wait": ["shown:UI/SeedCanvas/Window/Common"] + POPUPS, "for": 30}))
    out += clear()
    out.append(ev({"wait": "shown:UI/SeedCanvas/Window/Common", "for": 10}))
    out.append(ev({"click": "UI/SeedCanvas/Window/Common"}, 0.5))
    for s in SPOTS:
        out.append(spot(s))
    out.append(ev({"joystick": [0, 0]}, 1.0))
    out += clear()
    return out

def wait_day():
    out = [ev({"wait": ["changed:" + DAYTEXT] + POPUPS, "for": 30})]
    out += clear()
    return out

def end_of_day():
    # the night, then the next day's intro, closing what shows meanwhile
    out = [ev({"repeat": nested(wait_day), "until": "changed:" + DAYTEXT, "times": 6})]
    out.append(ev({"wait": READY, "for": 20}, 0.5))
    return out

def one_day():
    out = [ev({"wait": READY, "for": 20})]
    out += clear()
    out += cut()
    out += clear()
    # the spots of a cut forest wait for seedlings
    out.append(ev({"repeat": nested(plant), "until": ["inactive:Forest/PlantableForest/Spot_0", PLANTED % 11, "changed:" + DAYTEXT], "times": 1}))
    out += haul()
    out += end_of_day()
    return out

def script():
    day = {"at": 7.0, "repeat": nested(one_day), "until": "text:" + DAYTEXT, "is": "DAY 11", "times": 14}
    return {"events": [day, {"at": 7.1, "quit": True}]}


if __name__ == "__main__":
    print(json.dumps(script(), indent=1))
