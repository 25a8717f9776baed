#!/usr/bin/env python3
"""Builds resources/factory_presets.json from the voicing table below.

Usage: python3 tools/make_factory_presets.py [--check]

To re-voice a preset, edit its row in VOICING (or its bank's "base"), run the
script and commit the regenerated document. Everything that follows from the
parameters (feature flags, tags, the formula-based search profile values and
the character numbers) is computed here, so it always agrees with the values.
With --check the script only verifies that the checked-in document is current.

Standard library only. Output: UTF-8, two-space indentation, CR LF line ends,
no final line end (the same byte format as parameter_registry.json).
"""

import json
import math
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REGISTRY = os.path.join(ROOT, "resources", "parameter_registry.json")
OUTPUT = os.path.join(ROOT, "resources", "factory_presets.json")

# The library document's size as the program ships it; the script reports
# when a re-voicing moves away from it (the loader itself uses the embedded size).
SHIPPED_SIZE = 359617

# ---------------------------------------------------------------------------
# Shorthand keys of the voicing rows. Tuples expand to several parameters and
# switch their effect on; any full parameter id may be used as well.
SHORT = {
    "trim": "input.trim", "imp": "input.impedance", "locut": "input.lowcut",
    "gate": "gate.threshold", "hold": "gate.hold", "rel": "gate.release",
    "ch": "amp.channel", "gain": "amp.gain", "bass": "amp.bass", "mid": "amp.middle",
    "treble": "amp.treble", "pres": "amp.presence", "master": "amp.master",
    "lvl": "amp.level", "blend": "amp.blend",
    "cab": "cab.model", "mic1": "cab.mic1", "pos1": "cab.position1", "pos2": "cab.position2",
    "bal": "cab.micBalance", "room": "cab.room", "rsize": "cab.roomSize",
    "clo": "cab.lowcut", "chi": "cab.highcut", "clvl": "cab.level",
    "pp": "delay.pingpong", "duck": "delay.duck", "dlo": "delay.lowcut", "dhi": "delay.highcut",
    "pre": "reverb.predelay", "rsz": "reverb.size", "rhi": "reverb.highcut", "rlo": "reverb.lowcut",
    "rduck": "reverb.duck",
    "mw": "mod.width", "motion": "mod.motion", "shim": "mod.shimmer", "mblend": "mod.blend",
    "out": "output.level", "ow": "output.width", "mono": "output.mono", "ceil": "output.ceiling",
}


def expand(row):
    """Turns one row's shorthand into {parameter id: value}."""
    values = {}
    for key, value in row.items():
        if key == "cho":  # (rate Hz, depth %, mix %)
            values.update({"chorus.enabled": 1, "chorus.rate": value[0],
                           "chorus.depth": value[1], "chorus.mix": value[2]})
        elif key == "dly":  # (division index, feedback %, mix %), tempo-synced
            values.update({"delay.enabled": 1, "delay.sync": 1, "delay.division": value[0],
                           "delay.feedback": value[1], "delay.mix": value[2]})
        elif key == "dlyms":  # (time ms, feedback %, mix %), free-running
            values.update({"delay.enabled": 1, "delay.sync": 0, "delay.time": value[0],
                           "delay.feedback": value[1], "delay.mix": value[2]})
        elif key == "rev":  # (type 0 room / 1 plate / 2 hall, decay s, mix %)
            values.update({"reverb.enabled": 1, "reverb.type": value[0],
                           "reverb.decay": value[1], "reverb.mix": value[2]})
        elif key == "trem":  # (rate Hz, depth %), free-running
            values.update({"mod.tremSync": 0, "mod.tremRate": value[0], "mod.tremDepth": value[1]})
        elif key == "tsync":  # (division index, depth %), tempo-synced
            values.update({"mod.tremSync": 1, "mod.tremDivision": value[0], "mod.tremDepth": value[1]})
        elif key in ("seed", "variant", "desc", "name"):
            continue
        else:
            values[SHORT.get(key, key)] = value
    return values


# Delay and tremolo divisions: 0 1/32, 1 1/16T, 2 1/16, 3 1/8T, 4 1/16D, 5 1/8,
# 6 1/4T, 7 1/8D, 8 1/4, 9 1/4D, 10 1/2, 11 1/1.
# Seeds are the design values of the search profile that no formula gives:
# warmth, brightness, body (else estimated from the tone controls) and attack,
# tightness, sustain, dynamics (else the bank's seeds adjusted by the sound).

VOICING = [
    dict(code="CF", bank="Living Clean", category="Clean", focus="clean/fingerstyle",
         pickup="single-coil neck / split middle", variant=0,
         seeds=dict(attack=0.7, tightness=0.55, sustain=0.3, dynamics=0.85),
         base=dict(ch=0, gain=3.0, bass=5.2, mid=4.8, treble=6.0, pres=5.0, master=-6,
                   gate=-72, cab=1, room=14, chi=9500, clo=70, locut=40, out=5),
         presets=[
             dict(name="Suvel Bloom Clean", cab=0, gain=3.2, bass=5.0, treble=5.8, cho=(0.7, 45, 18),
                  rev=(1, 1.3, 18), room=12, chi=10000, gate=-74,
                  seed=dict(warmth=0.58, brightness=0.68, body=0.52, attack=0.7, tightness=0.55,
                            sustain=0.3, dynamics=0.85),
                  desc="Otvoren čist ton sa blagim korusom i kratkom pločom."),
             dict(name="Suvel Morning Coffee", variant=1, gain=2.6, bass=5.8, treble=4.6, pres=4.2,
                  mic1=1, chi=7600, room=18, rev=(0, 0.9, 12),
                  desc="Topao i mekan ton za tiho jutarnje prebiranje prstima."),
             dict(name="Suvel Ivory Strings", gain=2.4, treble=6.8, pres=6.0, chi=11000,
                  rev=(1, 1.6, 16), pre=30,
                  desc="Svetao, jasan ton za arpeđa i akorde u visokom registru."),
             dict(name="Suvel Clear Branches", cab=0, gain=3.0, treble=6.2, pres=5.6,
                  dly=(7, 22, 12), rev=(2, 2.2, 16),
                  desc="Kristalno čist ton sa tihim ponavljanjem i dugim repom."),
             dict(name="Suvel Dry Paper", gain=2.8, treble=5.6, room=0, chi=9000,
                  desc="Suv, blizak čist ton bez prostora, svaka nota se čuje."),
             dict(name="Suvel Glass Touch", gain=2.2, treble=7.2, pres=6.6, chi=12500,
                  cho=(1.1, 35, 14), rev=(1, 1.4, 14),
                  desc="Staklasto sjajan ton koji zvoni na najlakši dodir."),
             dict(name="Suvel Soft Grain", variant=1, gain=4.2, bass=5.6, mid=5.4, treble=4.8,
                  mic1=1, chi=8000, room=20, out=1,
                  desc="Čist ton sa tek malo zrna kad jače udarite žice."),
             dict(name="Suvel Tapping Dew", gain=3.4, mid=5.6, treble=6.4, pres=6.0, locut=70, out=2,
                  dly=(2, 15, 10), rev=(1, 1.2, 12),
                  seed=dict(attack=0.82, tightness=0.7),
                  desc="Precizan i svetao ton za tapovanje i brze legato fraze."),
             dict(name="Suvel Wide Canopy", cab=0, gain=3.0, cho=(0.5, 60, 30), mw=140,
                  rev=(2, 2.6, 22), ow=130,
                  desc="Širok stereo čist ton sa dubokim korusom i salom."),
             dict(name="Suvel Single Lantern", gain=3.2, treble=5.4, pres=4.6, room=22,
                  rev=(0, 1.0, 10),
                  desc="Jedna topla lampa: mekan ton za spore melodije."),
             dict(name="Suvel Plucked Copper", variant=2, gain=3.8, mid=5.8, treble=5.6, out=1,
                  room=10, rev=(1, 1.1, 10),
                  seed=dict(attack=0.78),
                  desc="Bakarni čist ton sa izraženim trzajem i punom sredinom."),
             dict(name="Suvel Living Air", cab=0, gain=2.8, treble=6.0, room=30, rsize=2,
                  rev=(2, 3.0, 24), pre=40, motion=12,
                  desc="Čist ton koji diše: vazduh, sala i lagano kretanje."),
         ]),
    dict(code="MA", bank="Precision Forms", category="Drive", focus="modern articulate",
         pickup="split bridge / medium-output humbucker", variant=0,
         seeds=dict(attack=0.82, tightness=0.78, sustain=0.55, dynamics=0.65),
         base=dict(ch=1, gain=5.0, bass=4.6, mid=5.6, treble=6.0, pres=5.8, master=-8,
                   gate=-64, hold=20, locut=80, cab=2, room=10, chi=8000, clo=90),
         presets=[
             dict(name="Suvel Exact Lines", gain=5.2, pres=6.2, room=8,
                  desc="Precizan drive sa jasnim obrisom svake note."),
             dict(name="Suvel Bronze Tap", variant=2, gain=5.6, mid=6.2, dly=(5, 18, 10),
                  seed=dict(attack=0.86),
                  desc="Bronzani drive za tapovanje, sa kratkim ponavljanjem."),
             dict(name="Suvel Split Current", gain=4.6, bass=4.2, treble=6.4, cab=0,
                  desc="Artikulisan drive za splitovan humbuker i čiste akorde."),
             dict(name="Suvel Staccato Roots", gain=5.8, bass=5.0, gate=-58, hold=10, room=0,
                  seed=dict(attack=0.9, tightness=0.9),
                  desc="Kratak i precizan napad za staccato rifove, bez repa."),
             dict(name="Suvel Copper Snap", variant=1, gain=4.8, mid=6.0, treble=5.6, cab=1, room=0,
                  out=-3,
                  desc="Bakarni odziv koji pucketa pod trzalicom, suv, blizak."),
             dict(name="Suvel Fine Edges", gain=4.4, treble=6.8, pres=6.6, chi=9500,
                  desc="Fine ivice: svetao drive sa čistim gornjim tonovima."),
             dict(name="Suvel Hybrid Flame", gain=6.2, mid=6.4, dly=(7, 20, 12), rev=(1, 1.4, 10),
                  desc="Hibridni drive između ritma i sola, sa malo odjeka."),
             dict(name="Suvel Geometric Pulse", gain=5.4, dly=(2, 25, 14), tsync=(2, 20),
                  desc="Geometrijski puls: šesnaestine u delayu i tremolu."),
             dict(name="Suvel Clear Alloy", gain=4.4, mid=5.2, treble=6.2, cho=(0.6, 30, 12),
                  room=14,
                  desc="Legura čistoće i drivea sa diskretnim korusom."),
             dict(name="Suvel Dry Precision", gain=5.4, room=0, gate=-60,
                  seed=dict(tightness=0.88),
                  desc="Suv, zategnut drive bez ikakvog prostora, za čiste rifove."),
             dict(name="Suvel Wide Filigree", gain=4.8, cho=(0.9, 40, 22), dly=(7, 20, 14),
                  mw=150, ow=130,
                  desc="Širok, filigranski drive sa korusom i ping-pong delayem."),
             dict(name="Suvel Harmonic Frame", variant=2, gain=5.6, mid=6.0, rev=(1, 1.8, 14),
                  desc="Harmonski bogat drive u okviru kratke ploče."),
         ]),
    dict(code="CR", bank="Copper Breakup", category="Crunch", focus="crunch",
         pickup="neck/bridge humbucker, guitar volume 6–10", variant=1,
         seeds=dict(attack=0.7, tightness=0.6, sustain=0.5, dynamics=0.72),
         base=dict(ch=1, gain=3.0, bass=5.2, mid=5.8, treble=5.6, pres=5.2, master=-8,
                   gate=-66, cab=0, room=18, chi=8000, clo=80),
         presets=[
             dict(name="Suvel Velvet Crunch", gain=2.8, treble=4.8, pres=4.6, mic1=1, chi=7200,
                  rev=(0, 1.0, 10),
                  desc="Baršunast crunch, topao i mekan na vrhu."),
             dict(name="Suvel Walnut Breakup", gain=3.2, bass=5.6, mid=6.0, treble=5.0,
                  desc="Orahov breakup koji zareže kad udarite jače."),
             dict(name="Suvel Copper Chords", variant=2, gain=2.6, treble=5.8, room=20,
                  rev=(1, 1.2, 10),
                  seed=dict(attack=0.76, tightness=0.7),
                  desc="Bakarni crunch u kojem akordi ostaju razgovetni."),
             dict(name="Suvel Late Night Crunch", gain=2.8, treble=4.4, pres=4.0, master=-10,
                  mic1=1, chi=6800, room=14,
                  desc="Tih, taman crunch za kasne sate i tamnu sobu."),
             dict(name="Suvel Sunset Drive", gain=3.8, mid=6.2, dly=(7, 24, 14), rev=(1, 1.6, 12),
                  desc="Zlatni crunch na ivici drivea sa odjekom zalaska."),
             dict(name="Suvel Bronze Rake", variant=2, gain=3.4, treble=6.2, pres=6.0, room=12,
                  desc="Bronzani crunch za grabljanje žica i oštar napad."),
             dict(name="Suvel Warm Ash", gain=3.0, bass=5.8, treble=4.6, mic1=1, chi=7000,
                  desc="Topao, pepeljast crunch sa okruglim visokim tonovima."),
             dict(name="Suvel Paper Rhythm", gain=2.8, bass=4.6, locut=80, room=0, gate=-62,
                  seed=dict(tightness=0.78, attack=0.8),
                  desc="Suv ritmički crunch, lagan kao papir."),
             dict(name="Suvel Amber Current", gain=3.6, mid=6.4, cho=(0.5, 30, 12),
                  rev=(1, 1.4, 12),
                  desc="Ćilibarni crunch sa tihim korusom i pločom."),
             dict(name="Suvel Touchwood", ch=0, gain=8.8, bass=5.4, treble=5.2, room=16,
                  seed=dict(dynamics=0.86),
                  desc="Dinamičan breakup koji prati jačinu trzaja."),
             dict(name="Suvel Thick Branch", gain=3.4, bass=6.8, mid=6.6, cab=2, room=14,
                  desc="Debeo crunch sa punim donjim srednjim tonovima."),
             dict(name="Suvel Silver Edge", variant=0, gain=3.2, treble=6.8, pres=6.4, cab=1, out=-3,
                  chi=9500,
                  desc="Svetao crunch sa srebrnom ivicom i brzim odzivom."),
         ]),
    dict(code="RH", bank="Rooted Rhythm", category="Drive", focus="rhythm",
         pickup="bridge humbucker, standard/drop/7-string", variant=0,
         seeds=dict(attack=0.8, tightness=0.82, sustain=0.65, dynamics=0.5),
         base=dict(ch=1, gain=6.6, bass=5.4, mid=5.0, treble=6.0, pres=5.6, master=-10,
                   gate=-56, hold=15, rel=80, locut=90, cab=2, room=8, chi=7500, clo=90),
         presets=[
             dict(name="Suvel Granite Drive", gain=7.0, mid=5.4,
                  desc="Granitni ritam drive, čvrst i zategnut iza vokala."),
             dict(name="Suvel Black Roots", gain=7.6, bass=6.0, mid=4.2, treble=6.4, room=6,
                  desc="Tamni koreni: težak agresivan metal rif."),
             dict(name="Suvel Low Timber", gain=6.4, bass=6.4, mid=5.4, treble=5.2, chi=6800,
                  desc="Dubok drive za spuštena štimovanja, bas ostaje čvrst."),
             dict(name="Suvel Cut Stone", gain=6.8, mid=6.2, pres=6.4, room=0,
                  desc="Suv i isklesan drive za precizne rifove."),
             dict(name="Suvel Mid Foundation", gain=6.0, mid=7.0, treble=5.6,
                  desc="Drive sa punom sredinom kao temelj benda."),
             dict(name="Suvel Iron Canopy", gain=7.2, room=20, rsize=2, rev=(0, 1.2, 10),
                  desc="Gvozdeni drive pod krošnjom sobnog odjeka."),
             dict(name="Suvel Open Suvels", gain=5.6, mid=5.6, treble=6.2, room=16,
                  cho=(0.4, 20, 10),
                  desc="Otvoreni akordi sa drivom koji ostaje razgovetan."),
             dict(name="Suvel Seventh Ground", gain=7.4, bass=4.8, locut=110, clo=110, gate=-52,
                  seed=dict(tightness=0.9),
                  desc="Zategnut drive za sedmožičanu gitaru i duboke rifove."),
             dict(name="Suvel Rhythm Left", gain=6.6, pos1=55, pos2=30, bal=40, ow=60,
                  desc="Ritam gitara za levu stranu dupliranog snimka."),
             dict(name="Suvel Rhythm Right", gain=6.4, mid=5.4, pos1=68, pos2=40, bal=60, ow=60,
                  desc="Ritam gitara za desnu stranu dupliranog snimka."),
             dict(name="Suvel Mono Monolith", gain=7.8, bass=5.8, room=0, mono=1,
                  desc="Mono monolit: težak ritam drive u jednom kanalu."),
             dict(name="Suvel Bronze Resistance", variant=2, gain=6.2, mid=5.8, treble=5.8,
                  room=12,
                  desc="Bronzani otpor: topliji ritam drive sa sredinom."),
         ]),
    dict(code="LD", bank="Singing Bronze", category="Lead", focus="lead",
         pickup="neck/bridge humbucker", variant=2,
         seeds=dict(attack=0.6, tightness=0.6, sustain=0.85, dynamics=0.55),
         base=dict(ch=1, gain=6.8, bass=5.2, mid=6.6, treble=5.8, pres=5.4, master=-9,
                   gate=-62, hold=40, rel=180, locut=60, cab=2, room=14, chi=7500, clo=80,
                   dly=(8, 28, 16), rev=(1, 1.8, 14)),
         presets=[
             dict(name="Suvel Red Desert Solo", variant=1, gain=7.2, mid=7.0, dly=(7, 32, 20),
                  desc="Vreo solo ton koji izlazi ispred benda."),
             dict(name="Suvel Silk Sustain", gain=6.8, treble=5.2, mic1=1, rev=(1, 2.2, 16),
                  desc="Svilen lead sa dugim sustainom i mekim vrhom."),
             dict(name="Suvel Bronze Voice", gain=6.4, mid=7.2,
                  desc="Bronzani glas: melodija da peva iznad svega."),
             dict(name="Suvel Lantern Flight", gain=7.0, dly=(9, 40, 22), rev=(2, 2.8, 18),
                  desc="Lead koji leti sa dugim ponavljanjima i salom."),
             dict(name="Suvel Neck Horizon", variant=0, gain=6.0, bass=5.8, treble=4.8, mic1=1,
                  chi=6800,
                  desc="Topao lead za vratni magnet, mekan i okrugao."),
             dict(name="Suvel Fast Flame", gain=7.6, pres=6.2, treble=6.2, dly=(5, 18, 10),
                  seed=dict(attack=0.75, tightness=0.72),
                  desc="Brz plamen: zategnut lead za brze pasaže."),
             dict(name="Suvel Wide Gold", gain=6.6, cho=(0.6, 35, 20), dly=(7, 30, 18),
                  mw=150, ow=140,
                  desc="Širok zlatni lead sa korusom i stereo delayem."),
             dict(name="Suvel Dark Ribbon", variant=0, gain=6.8, treble=3.8, pres=4.0, mic1=1,
                  chi=6000,
                  desc="Taman lead sa ribon mikrofonom, bez piskavih visokih."),
             dict(name="Suvel Bare Solo", gain=6.6, room=0, **{"delay.enabled": 0, "reverb.enabled": 0},
                  desc="Goli solo: suv lead bez delaya i bez reverba."),
             dict(name="Suvel Gentle Fire", ch=1, gain=4.6, mid=6.2, treble=5.4,
                  seed=dict(dynamics=0.7),
                  desc="Blaga saturacija za nežne, izražajne solaže."),
             dict(name="Suvel Long Arc", gain=7.4, dly=(10, 45, 22), rev=(2, 3.6, 20),
                  seed=dict(sustain=0.95),
                  desc="Dug luk: note da nastave da zvone još dugo."),
             dict(name="Suvel Final Bronze", gain=7.8, mid=6.8, pres=6.0,
                  desc="Završni bronzani lead: visok gain i dug sustain."),
         ]),
    dict(code="AM", bank="Still Horizons", category="Ambient", focus="ambient",
         pickup="single-coil / split, sustained chords", variant=1,
         seeds=dict(attack=0.35, tightness=0.4, sustain=0.85, dynamics=0.7),
         base=dict(ch=0, gain=3.4, bass=5.0, mid=5.0, treble=5.6, pres=4.8, master=-8,
                   gate=-76, rel=300, cab=0, room=24, rsize=2, chi=8500, clo=80,
                   dly=(7, 40, 24), pp=1, rev=(2, 5.5, 34), pre=40, rsz=80, mw=130, motion=10,
                   out=12),
         presets=[
             dict(name="Suvel Glass Horizon", gain=2.8, treble=6.4, pres=5.6, rev=(2, 6.0, 32),
                  desc="Staklasti horizont: svetli akordi lebde u prostoru."),
             dict(name="Suvel Cloud Walker", gain=3.0, cho=(0.4, 50, 22), dly=(9, 48, 28),
                  desc="Šetnja po oblacima: sanjiv ton sa dugim odjekom."),
             dict(name="Suvel Still Lake", gain=2.6, treble=5.0, rev=(2, 8.0, 36), motion=0,
                  dly=(8, 30, 18),
                  desc="Mirno jezero: tih, dubok reverb bez pokreta."),
             dict(name="Suvel Golden Mist", variant=2, gain=3.2, rev=(2, 7.0, 36), shim=45,
                  desc="Zlatna magla sa shimmerom iznad akorda."),
             dict(name="Suvel Moon Canopy", gain=3.0, treble=5.0, rev=(2, 9.0, 38), shim=30,
                  cho=(0.3, 40, 18),
                  desc="Mesečeva krošnja: tamna sala sa blagim shimmerom."),
             dict(name="Suvel Distant Bonsai", gain=2.8, dly=(10, 36, 22), rev=(1, 4.5, 30),
                  pre=80,
                  desc="Daleki bonsai: mali ton u velikom prostoru."),
             dict(name="Suvel Red Horizon", ch=1, gain=2.4, mid=5.6, treble=5.2, out=4,
                  rev=(2, 6.5, 30), dly=(9, 45, 26),
                  desc="Crveni horizont: blaga saturacija u beskrajnom odjeku."),
             dict(name="Suvel Quiet Temple", gain=2.4, treble=4.8, rev=(2, 10.0, 40), pre=60,
                  motion=0, **{"delay.enabled": 0},
                  desc="Tih hram: kao da sviram u velikoj sali."),
             dict(name="Suvel Clear Rain", gain=2.8, treble=6.2, dly=(5, 38, 24), rev=(1, 4.0, 28),
                  desc="Čista kiša: kapljice delaya padaju kroz ploču."),
             dict(name="Suvel Slow Season", gain=3.2, cho=(0.2, 55, 24), rev=(2, 7.5, 36),
                  motion=20, trem=(0.5, 15),
                  desc="Spora sezona: lagano kretanje i dug rep iza note."),
             dict(name="Suvel Afterglow", variant=2, gain=3.4, rev=(2, 8.5, 38), shim=55,
                  dly=(9, 50, 26),
                  desc="Sjaj posle zalaska: shimmer i duga ponavljanja."),
             dict(name="Suvel Soft Air", gain=3.0, treble=5.2, rev=(1, 3.2, 26),
                  dly=(8, 25, 14), motion=8,
                  desc="Mekan vazduh: blag ambijent oko tihih akorda."),
         ]),
    dict(code="EX", bank="Unbound Motion", category="Experimental", focus="experimental",
         pickup="single/split/humbucker; texture and motion", variant=2,
         seeds=dict(attack=0.55, tightness=0.5, sustain=0.7, dynamics=0.6),
         base=dict(ch=0, gain=4.0, bass=5.0, mid=5.2, treble=5.8, pres=5.2, master=-8,
                   gate=-70, cab=1, room=16, chi=8500, clo=80,
                   tsync=(5, 50), motion=30, mw=140, rev=(1, 2.4, 20), out=8),
         presets=[
             dict(name="Suvel Neon Tremolo", tsync=(5, 80), motion=15, cho=(0.8, 30, 12),
                  desc="Neonski tremolo: glasnoća pulsira u osminama."),
             dict(name="Suvel Bronze Infinity", gain=3.6, dly=(9, 72, 30), rev=(2, 9.0, 34),
                  shim=50, tsync=(10, 25), motion=40,
                  desc="Bronzana beskonačnost: delay koji se ne gasi."),
             dict(name="Suvel Glass Fracture", gain=3.0, treble=6.8, trem=(9.5, 70),
                  dly=(2, 35, 20), motion=25,
                  desc="Lomljeno staklo: brz tremolo i rasuti odjeci."),
             dict(name="Suvel Mono Ink", ch=1, gain=4.2, mid=6.0, tsync=(3, 65), mono=1,
                  motion=0, room=8, out=0,
                  desc="Mono mastilo: prljav tremolo u jednom kanalu."),
             dict(name="Suvel Prism Delay", dly=(7, 45, 28), pp=1, cho=(0.6, 45, 20),
                  tsync=(8, 30), motion=35,
                  desc="Prizma: ping-pong delay rasut kroz korus."),
             dict(name="Suvel Hollow Moon", gain=3.2, treble=5.0, rev=(2, 7.0, 32), shim=35,
                  trem=(1.2, 35), motion=45,
                  desc="Šupalj mesec: tamni shimmer koji se lagano kreće."),
             dict(name="Suvel Shimmer Thread", gain=3.0, treble=6.2, rev=(2, 6.0, 34), shim=65,
                  dly=(8, 35, 18), tsync=(8, 25), motion=25,
                  desc="Nit shimmera provučena kroz spore talase."),
             dict(name="Suvel Rapid Leaves", tsync=(2, 70), motion=55, dly=(4, 25, 14),
                  desc="Brzo lišće: tremolo u šesnaestinama i auto pan."),
             dict(name="Suvel Split Reflection", dly=(5, 40, 26), pp=1, motion=60, mw=170,
                  ow=150, tsync=(6, 30),
                  desc="Podeljen odraz: odjeci skaču sa strane na stranu."),
             dict(name="Suvel Broken Geometry", ch=1, gain=4.8, tsync=(1, 75), dly=(3, 30, 16),
                  motion=20, out=2,
                  desc="Slomljena geometrija: triole u tremolu i delayu."),
             dict(name="Suvel Indie Lantern", ch=1, gain=1.8, treble=6.0, cho=(1.0, 40, 20),
                  trem=(4.5, 40), motion=20, out=2,
                  desc="Indi fenjer: blagi drive, korus i drhtav tremolo."),
             dict(name="Suvel Suvel Echoes", dly=(8, 58, 30), tsync=(8, 35), motion=45,
                  rev=(2, 3.5, 22),
                  desc="Suvel odjeci: ponavljanja koja kruže kroz stereo."),
         ]),
]

# ---------------------------------------------------------------------------
# Registry access and value snapping.


def load_registry():
    with open(REGISTRY, "rb") as f:
        return json.loads(f.read().decode("utf-8"))["parameters"]


def decimals_of(step):
    text = repr(float(step))
    return 0 if float(step).is_integer() else len(text.split(".")[1])


def snap(entry, value):
    lo, hi, step = entry["min"], entry["max"], entry["step"]
    units = (value - lo) / step
    if entry["scale"] == "log":
        units = math.floor(abs(units) + 0.5) * (1 if units >= 0 else -1)
    else:
        units = math.floor(units + 0.5)
    snapped = min(max(lo + units * step, lo), hi)
    snapped = round(snapped, decimals_of(step))
    return int(snapped) if float(snapped).is_integer() else snapped


def f32(x):
    return struct.unpack("<f", struct.pack("<f", float(x)))[0]


def clamp01(x):
    return min(1.0, max(0.0, x))


# ---------------------------------------------------------------------------
# Derived metadata, computed as the program computes it for a saved preset:
# values read as 32-bit floats, differences in float, products and sums in double.

FLAG_ORDER = ["chorus", "delay", "reverb", "room", "shimmer", "tremolo", "motion", "mono", "wide"]
TAG_WORDS = ["chorus", "delay", "reverb", "room", "wide", "motion", "shimmer", "tremolo", "mono"]
PROFILE_ORDER = ["gain", "warmth", "brightness", "body", "space", "width", "attack", "tightness",
                 "sustain", "motion", "shimmer", "dynamics"]


def derive(params):
    v = {k: f32(x) for k, x in params.items()}
    wet = v["output.mix"] > 0
    chorus = wet and v["chorus.enabled"] > 0.5 and v["chorus.mix"] > 0
    delay = wet and v["delay.enabled"] > 0.5 and v["delay.mix"] > 0
    reverb = wet and v["reverb.enabled"] > 0.5 and v["reverb.mix"] > 0
    room = wet and v["cab.enabled"] > 0.5 and v["cab.mix"] > 0 and v["cab.room"] > 0
    mod = wet and v["mod.enabled"] > 0.5 and v["mod.blend"] > 0
    mono = v["output.mono"] > 0.5 or v["output.routing"] > 0.5 or v["output.width"] == 0

    if v["amp.channel"] < 0.5:
        gain = clamp01(v["amp.gain"] * 0.035)
    else:
        gain = clamp01(v["amp.gain"] * 0.1 + 0.12)
    space = clamp01((v["delay.mix"] * 0.005 if delay else 0.0)
                    + (v["reverb.decay"] * 0.035 + v["reverb.mix"] * 0.012 if reverb else 0.0)
                    + (v["cab.room"] * 0.002 if room else 0.0))
    if mono or not (chorus or delay or reverb or room or (mod and v["mod.motion"] > 0)):
        width = 0.0
    else:
        width = clamp01(f32(v["mod.width"] - 100) * 0.003 + 0.55
                        + (v["chorus.mix"] * 0.002 if chorus else 0.0)
                        + (v["reverb.mix"] * 0.002 if reverb else 0.0))
    motion = clamp01((v["mod.tremDepth"] * 0.005 + v["mod.motion"] * 0.01 if mod else 0.0)
                     + (v["chorus.mix"] * 0.002 if chorus else 0.0))
    shimmer = v["mod.shimmer"] * 0.01 if reverb else 0.0

    flags = {
        "chorus": chorus, "delay": delay, "reverb": reverb, "room": room,
        "shimmer": reverb and v["mod.shimmer"] > 0,
        "tremolo": mod and v["mod.tremDepth"] > 0,
        "motion": mod and v["mod.motion"] > 0,
        "mono": mono,
        "wide": (not mono) and (chorus or delay or reverb or room or (mod and v["mod.motion"] > 0))
                and width >= 0.6,
    }
    return flags, dict(gain=gain, space=space, width=width, motion=motion, shimmer=shimmer)


def estimate_tone(p):
    """Design estimates of warmth, brightness and body from the amp and cabinet."""
    t, pr, b, m = p["amp.treble"], p["amp.presence"], p["amp.bass"], p["amp.middle"]
    hc = p["cab.highcut"]
    ribbon = 1 if p["cab.mic1"] == 1 else 0
    warmth = 0.5 - (t - 5) * 0.06 - (pr - 5) * 0.02 + (b - 5) * 0.02 + ribbon * 0.05 \
        - (hc - 8500) / 8500 * 0.12
    brightness = 0.5 + (t - 5) * 0.07 + (pr - 5) * 0.04 - ribbon * 0.04 + (hc - 8500) / 8500 * 0.15
    body = 0.5 + (b - 5) * 0.06 + (m - 5) * 0.03 + {0: 0.0, 1: -0.04, 2: 0.06}[int(p["cab.model"])]
    return dict(warmth=warmth, brightness=brightness, body=body)


def estimate_feel(p, bank_seeds, formula):
    g, space = formula["gain"], formula["space"]
    gate_on = p["gate.enabled"] > 0.5
    return dict(
        attack=bank_seeds["attack"] + (p["amp.presence"] - 5) * 0.02 - 0.1 * max(0.0, space - 0.3),
        tightness=bank_seeds["tightness"] + (p["input.lowcut"] - 60) / 300 * 0.15
        + (0.03 if gate_on and p["gate.threshold"] > -60 else 0.0),
        sustain=bank_seeds["sustain"] + 0.2 * (g - 0.5) + 0.1 * max(0.0, space - 0.3),
        dynamics=bank_seeds["dynamics"] - 0.1 * (g - 0.5),
    )


def round_profile(x):
    return round(x + 0.0, 6)


def round_seed(x):
    return round(min(0.95, max(0.05, x)), 2)


def round_to_int(x):
    # Same rounding as juce::roundToInt in the program (halves to even).
    return int(round(x))


# ---------------------------------------------------------------------------

THUMBNAILS = ["scene.amp.obsidian", "scene.amp.walnut", "scene.amp.bronze"]
CABINETS = ["bloom-2x12", "suvel-1x12", "obsidian-4x12"]


def build_preset(registry, bank, number, row):
    ids = [e["id"] for e in registry]
    stored = [e for e in registry if e["scope"] in ("P", "R") and e["id"] != "global.bypass"]
    base = {e["id"]: e["default"] for e in stored}
    base.update({"output.mix": 100, "cab.mic2": 1, "tempo.bpm": 120})
    bank_values = expand(bank["base"])
    own_values = expand(row)
    for source in (bank_values, own_values):
        for key, value in source.items():
            if key not in base:
                raise SystemExit(f"{row['name']}: {key} is not a stored preset parameter")
            base[key] = value
    by_id = {e["id"]: e for e in registry}
    params = {e["id"]: snap(e, base[e["id"]]) for e in stored}
    for key, value in base.items():
        if abs(params[key] - value) > 1e-9:
            raise SystemExit(f"{row['name']}: {key} {value} is off its range or step")

    flags, formula = derive(params)
    seeds = row.get("seed", {})
    tone = estimate_tone(params)
    feel = estimate_feel(params, bank["seeds"], formula)
    design = {k: seeds.get(k, round_seed(x)) for k, x in list(tone.items()) + list(feel.items())}
    profile = {}
    for key in PROFILE_ORDER:
        profile[key] = round_profile(formula[key]) if key in formula else design[key]

    character = {
        "clean": round_to_int((1 - formula["gain"]) * 100),
        "warmth": round_to_int(profile["warmth"] * 100),
        "brightness": round_to_int(profile["brightness"] * 100),
        "body": round_to_int(profile["body"] * 100),
        "ambience": round_to_int(formula["space"] * 100),
    }

    tags = [bank["focus"]] + [w for w in TAG_WORDS if flags[w]]
    if formula["gain"] <= 0.15:
        tags.append("clean")
    if profile["warmth"] >= 0.62:
        tags.append("warm")
    if not (flags["delay"] or flags["reverb"] or flags["room"]):
        tags.append("dry")
    tags = tags[:9]

    # The authored overrides are the values the row itself sets, in registry order.
    own_keys = [k for k in ids if k in own_values]
    fillers = [k for k in ("amp.gain", "amp.channel", "amp.treble", "cab.model", "amp.middle",
                           "amp.bass") if k not in own_keys]
    # Five entries, six for rows that set more than ten values.
    authored_keys = (own_keys + fillers)[:6 if len(own_keys) > 10 else 5]
    authored_keys = sorted(authored_keys, key=ids.index)

    variant = row.get("variant", bank["variant"])
    desc = row["desc"]
    if len(desc) > 66:
        raise SystemExit(f"{row['name']}: description longer than 66 characters")

    return {
        "schemaVersion": 1,
        "dspModelVersion": "quor-suvel-1",
        "id": f"QS2-{bank['code']}-{number:02d}",
        "presetRevision": 1,
        "name": row["name"],
        "bank": bank["bank"],
        "bankCode": bank["code"],
        "category": bank["category"],
        "focus": bank["focus"],
        "designer": "Orlavi",
        "source": "Factory",
        "description": desc,
        "tags": tags,
        "pickup": bank["pickup"],
        "character": character,
        "searchProfile": profile,
        "profileSource": "design-seed",
        "featureFlags": {k: flags[k] for k in FLAG_ORDER},
        "searchAvailable": True,
        "availabilityNote": "Design catalog eligible; runtime must require final resources.",
        "visualVariant": variant,
        "thumbnailRef": THUMBNAILS[variant],
        "parameters": params,
        "authoredOverrides": {k: params[k] for k in authored_keys},
        "resourceRefs": [{"cabinet": CABINETS[int(params["cab.model"])],
                          "manifest": "quor-factory-ir-v1",
                          "status": "required-content-not-supplied"}],
        "createdAt": "2026-09-24",
        "version": "2.0.0-design",
    }


def build_document():
    registry = load_registry()
    presets = []
    for bank in VOICING:
        if len(bank["presets"]) != 12:
            raise SystemExit(f"bank {bank['code']} must hold twelve presets")
        for number, row in enumerate(bank["presets"], start=1):
            presets.append(build_preset(registry, bank, number, row))
    document = {
        "schemaVersion": 1,
        "libraryVersion": "2.0.0-design",
        "count": len(presets),
        "status": "unvoiced design catalog, not shipped plugin content",
        "presets": presets,
    }
    text = json.dumps(document, indent=2, ensure_ascii=False).replace("\n", "\r\n")
    return text.encode("utf-8")


def main():
    data = build_document()
    if "--check" in sys.argv:
        with open(OUTPUT, "rb") as f:
            current = f.read()
        if current != data:
            print("factory_presets.json is out of date: run tools/make_factory_presets.py")
            return 1
        print("factory_presets.json is current")
        return 0
    with open(OUTPUT, "wb") as f:
        f.write(data)
    note = "" if len(data) == SHIPPED_SIZE else f" (shipped size is {SHIPPED_SIZE})"
    print(f"wrote {OUTPUT}: {len(data)} bytes{note}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
