<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu_HU">
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Megjeleníti a parancssori kapcsolók súgóját.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Megjeleníti a súgót a Qt-specifikus kapcsolókkal együtt.</translation>
    </message>
</context>
<context>
    <name>Quilo</name>
    <message>
        <source>Quilo ReadOut

Quilo
Quilo Files (*.quilo)
.quilo
Quilo.Document
Quilo Document</source>
        <translation>Quilo ReadOut

Quilo
Quilo-fájlok (*.quilo)
.quilo
Quilo.Document
Quilo-dokumentum</translation>
    </message>
    <message>
        <source>Load current data from Quilo</source>
        <translation>Az aktuális adatok betöltése a Quilo egységből</translation>
    </message>
    <message>
        <source>Write current data to Quilo</source>
        <translation>Az aktuális adatok írása a Quilo egységbe</translation>
    </message>
    <message>
        <source>Load from file</source>
        <translation>Betöltés fájlból</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Mentés fájlba</translation>
    </message>
    <message>
        <source>Define user key(mode)</source>
        <translation>Felhasználói kulcs (kulcsmód) megadása</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Súgó</translation>
    </message>
    <message>
        <source>tarvel</source>
        <translation>tarvel</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Kész</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>A program adatai, verziószáma és szerzői jogai
Névjegy</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Kilépés a programból; a dokumentumok mentésére rákérdez
Kilépés</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>SCRL</translation>
    </message>
    <message>
        <source>Counters</source>
        <translation>Számlálók</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Konfiguráció</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>Dátum/idő</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Kulcsok</translation>
    </message>
    <message>
        <source>momentary</source>
        <translation>pillanatnyi</translation>
    </message>
    <message>
        <source>daily</source>
        <translation>napi</translation>
    </message>
    <message>
        <source>monthly</source>
        <translation>havi</translation>
    </message>
    <message>
        <source>quarterly</source>
        <translation>negyedéves</translation>
    </message>
    <message>
        <source>yearly</source>
        <translation>éves</translation>
    </message>
    <message>
        <source>logs</source>
        <translation>naplók</translation>
    </message>
    <message>
        <source>OMH</source>
        <translation>OMH</translation>
    </message>
    <message>
        <source>SZF</source>
        <translation>SZF</translation>
    </message>
    <message>
        <source>LAB</source>
        <translation>LAB</translation>
    </message>
    <message>
        <source>organizer</source>
        <translation>szervező</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Táblák</translation>
    </message>
    <message>
        <source>idx</source>
        <translation>ssz.</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Dátum</translation>
    </message>
    <message>
        <source>Cash in</source>
        <translation>Befizetés</translation>
    </message>
    <message>
        <source>Cash out</source>
        <translation>Kifizetés</translation>
    </message>
    <message>
        <source>Stake</source>
        <translation>Tét</translation>
    </message>
    <message>
        <source>Win</source>
        <translation>Nyeremény</translation>
    </message>
    <message>
        <source>WinMax</source>
        <translation>Max. nyeremény</translation>
    </message>
    <message>
        <source>WinMax Time</source>
        <translation>Max. nyeremény ideje</translation>
    </message>
    <message>
        <source>old date</source>
        <translation>régi dátum</translation>
    </message>
    <message>
        <source>new date</source>
        <translation>új dátum</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Kulcs</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Kezdete</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Vége</translation>
    </message>
    <message>
        <source>invalid date</source>
        <translation>érvénytelen dátum</translation>
    </message>
    <message>
        <source>Would you like to modify
%d key to
%s ?</source>
        <translation>Módosítani szeretné
%d kulcsot erre:
%s?</translation>
    </message>
    <message>
        <source>Key modify..</source>
        <translation>Kulcs módosítása</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Állapot</translation>
    </message>
    <message>
        <source>%d Ft.</source>
        <translation>%d Ft.</translation>
    </message>
    <message>
        <source>%s at %s</source>
        <translation>%s, %s-kor</translation>
    </message>
    <message>
        <source>Daily log</source>
        <translation>Napi napló</translation>
    </message>
    <message>
        <source>Monthly log</source>
        <translation>Havi napló</translation>
    </message>
    <message>
        <source>Quarterly log</source>
        <translation>Negyedéves napló</translation>
    </message>
    <message>
        <source>Yearly log</source>
        <translation>Éves napló</translation>
    </message>
    <message>
        <source>Date modify log</source>
        <translation>Dátummódosítási napló</translation>
    </message>
    <message>
        <source>Key table</source>
        <translation>Kulcstábla</translation>
    </message>
    <message>
        <source>Key usage logs</source>
        <translation>Kulcshasználati naplók</translation>
    </message>
    <message>
        <source>Current counters</source>
        <translation>Aktuális számlálók</translation>
    </message>
    <message>
        <source>Date - Time</source>
        <translation>Dátum - idő</translation>
    </message>
    <message>
        <source>Current HW key</source>
        <translation>Aktuális hardverkulcs</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Kezdőlap</translation>
    </message>
    <message>
        <source>Current Configuration</source>
        <translation>Aktuális konfiguráció</translation>
    </message>
    <message>
        <source>Configuration events</source>
        <translation>Konfigurációs események</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>HIBA</translation>
    </message>
    <message>
        <source>Write Error</source>
        <translation>Írási hiba</translation>
    </message>
    <message>
        <source>Not supported in this version</source>
        <translation>Ebben a verzióban nem támogatott</translation>
    </message>
    <message>
        <source>Version error</source>
        <translation>Verzióhiba</translation>
    </message>
    <message>
        <source>Quilo Communication:</source>
        <translation>Quilo-kommunikáció:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>About Quilo ReadOut</source>
        <translation>A Quilo ReadOut névjegye</translation>
    </message>
    <message>
        <source>Quilo ReadOut Version 0.8a</source>
        <translation>Quilo ReadOut 0.8a verzió</translation>
    </message>
    <message>
        <source>Read-out tool for Quilo metering units</source>
        <translation>Kiolvasóprogram Quilo mérőegységekhez</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fájl</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Megnyitás</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>Men&amp;tés</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Kilépés</translation>
    </message>
    <message>
        <source>&amp;Quilo</source>
        <translation>&amp;Quilo</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Betöltés</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Írás</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Súgó</translation>
    </message>
    <message>
        <source>&amp;About tarvel...</source>
        <translation>A tarvel &amp;névjegye...</translation>
    </message>
    <message>
        <source>Failed to open document.</source>
        <translation>A dokumentum nem nyitható meg.</translation>
    </message>
    <message>
        <source>Quilo ReadOut</source>
        <translation>Quilo ReadOut</translation>
    </message>
    <message>
        <source>Game counter</source>
        <translation>Játékszámláló</translation>
    </message>
    <message>
        <source>Set from PC</source>
        <translation>Beállítás a PC-ről</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Kulcs:</translation>
    </message>
    <message>
        <source>Key mode</source>
        <translation>Kulcsmód</translation>
    </message>
    <message>
        <source>SW Key mode</source>
        <translation>SW kulcsmód</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Típus:</translation>
    </message>
    <message>
        <source>Manufacturing no.:</source>
        <translation>Gyártási szám:</translation>
    </message>
    <message>
        <source>Manufacturing date:</source>
        <translation>Gyártás dátuma:</translation>
    </message>
    <message>
        <source>Unit application licence no.:</source>
        <translation>Alkalmazási engedély száma:</translation>
    </message>
    <message>
        <source>Unit expiry if application licence:</source>
        <translation>Alkalmazási engedély lejárata:</translation>
    </message>
    <message>
        <source>Manufacturing no. of program card:</source>
        <translation>Programkártya gyártási száma:</translation>
    </message>
    <message>
        <source>OMH identification no.:</source>
        <translation>OMH-azonosító szám:</translation>
    </message>
    <message>
        <source>Certification code:</source>
        <translation>Minősítési kód:</translation>
    </message>
    <message>
        <source>Date of certification:</source>
        <translation>Minősítés dátuma:</translation>
    </message>
    <message>
        <source>Certifying laboratory (CL) code:</source>
        <translation>Minősítő labor (CL) kódja:</translation>
    </message>
    <message>
        <source>Certificate no.:</source>
        <translation>Tanúsítványszám:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Név:</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Cím</translation>
    </message>
    <message>
        <source>Step of counters:</source>
        <translation>Számlálók lépésköze:</translation>
    </message>
    <message>
        <source>Initial IN counter:</source>
        <translation>Kezdő BE számláló:</translation>
    </message>
    <message>
        <source>Initial OUT counter:</source>
        <translation>Kezdő KI számláló:</translation>
    </message>
    <message>
        <source>Initial STAKE counter:</source>
        <translation>Kezdő TÉT számláló:</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Megjegyzés</translation>
    </message>
    <message>
        <source>Manufactoring Data</source>
        <translation>Gyártási adatok</translation>
    </message>
    <message>
        <source>Game Organizer Data</source>
        <translation>Játékszervező adatai</translation>
    </message>
    <message>
        <source>OMH Data</source>
        <translation>OMH-adatok</translation>
    </message>
    <message>
        <source>Counter Values</source>
        <translation>Számlálóértékek</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Napló</translation>
    </message>
    <message>
        <source>number:</source>
        <translation>száma:</translation>
    </message>
    <message>
        <source>Change time:</source>
        <translation>Változás ideje:</translation>
    </message>
    <message>
        <source>Counters prior to change</source>
        <translation>Számlálók a változás előtt</translation>
    </message>
    <message>
        <source>In:</source>
        <translation>Be:</translation>
    </message>
    <message>
        <source>Out:</source>
        <translation>Ki:</translation>
    </message>
    <message>
        <source>Stake:</source>
        <translation>Tét:</translation>
    </message>
    <message>
        <source>Win:</source>
        <translation>Nyeremény:</translation>
    </message>
    <message>
        <source>Games:</source>
        <translation>Játékok:</translation>
    </message>
    <message>
        <source>read</source>
        <translation>kiolvasva</translation>
    </message>
    <message>
        <source>request not sent</source>
        <translation>a kérés nem ment el</translation>
    </message>
    <message>
        <source>two-byte reply</source>
        <translation>kétbájtos válasz</translation>
    </message>
    <message>
        <source>wrong reply length</source>
        <translation>hibás válaszhossz</translation>
    </message>
    <message>
        <source>bad checksum</source>
        <translation>hibás ellenőrzőösszeg</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>elutasítva</translation>
    </message>
    <message>
        <source>key refused</source>
        <translation>kulcs elutasítva</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nincs kiolvasva</translation>
    </message>
    <message>
        <source>%1; see quilo --help.</source>
        <translation>%1; lásd: quilo --help.</translation>
    </message>
    <message>
        <source>no command given; use ports, read, set-clock or write-key (quilo --help lists them).</source>
        <translation>nincs megadva parancs; használja a ports, read, set-clock vagy write-key parancsot (a quilo --help felsorolja őket).</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;; use ports, read, set-clock or write-key (quilo --help lists them).</source>
        <translation>ismeretlen parancs: &apos;%1&apos;; használja a ports, read, set-clock vagy write-key parancsot (a quilo --help felsorolja őket).</translation>
    </message>
    <message>
        <source>read needs a data set; use one of: %1.</source>
        <translation>a read után meg kell adni egy adatkészletet; ezek egyikét: %1.</translation>
    </message>
    <message>
        <source>unknown data set &apos;%1&apos;; use one of: %2.</source>
        <translation>ismeretlen adatkészlet: &apos;%1&apos;; ezek egyikét adja meg: %2.</translation>
    </message>
    <message>
        <source>unknown group &apos;%1&apos; for %2; use one of: %3.</source>
        <translation>ismeretlen csoport a(z) %2 adatkészlethez: &apos;%1&apos;; ezek egyikét adja meg: %3.</translation>
    </message>
    <message>
        <source>%1 needs a group; add one of: %2.</source>
        <translation>a(z) %1 után meg kell adni egy csoportot; ezek egyikét: %2.</translation>
    </message>
    <message>
        <source>no configuration event &apos;%1&apos;; give a number from 1 to 20, or nothing for all events.</source>
        <translation>nincs &apos;%1&apos; konfigurációs esemény; adjon meg egy számot 1 és 20 között, vagy semmit az összes eseményhez.</translation>
    </message>
    <message>
        <source>unexpected &apos;%1&apos;; see quilo --help.</source>
        <translation>váratlan szöveg: &apos;%1&apos;; lásd: quilo --help.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a key; give 16 hexadecimal digits, e.g. &quot;01 - 23 45 67 89 AB CD - EF&quot;.</source>
        <translation>&apos;%1&apos; nem kulcs; adjon meg 16 hexadecimális számjegyet, pl. &quot;01 - 23 45 67 89 AB CD - EF&quot;.</translation>
    </message>
    <message>
        <source>unknown port &apos;%1&apos;; give Com1 to Com4 or a device path such as /dev/ttyUSB0 (quilo ports lists them).</source>
        <translation>ismeretlen port: &apos;%1&apos;; adja meg a Com1–Com4 egyikét vagy egy eszköz útvonalát, pl. /dev/ttyUSB0 (a quilo ports felsorolja őket).</translation>
    </message>
    <message>
        <source>--sim-pace takes milliseconds from 0 to 10000, not &apos;%1&apos;.</source>
        <translation>a --sim-pace értéke 0 és 10000 közötti ezredmásodperc lehet, nem &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>unknown format &apos;%1&apos;; use table, csv or json (read also takes quilo).</source>
        <translation>ismeretlen formátum: &apos;%1&apos;; használható: table, csv vagy json (a read a quilo formátumot is elfogadja).</translation>
    </message>
    <message>
        <source>the separator must be one character or &apos;tab&apos;, not &apos;%1&apos;.</source>
        <translation>az elválasztó egyetlen karakter vagy &apos;tab&apos; lehet, nem &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a date and time; give it as YYYY-MM-DD HH:MM, e.g. &quot;2024-06-15 13:45&quot;, or use now.</source>
        <translation>&apos;%1&apos; nem dátum és idő; ÉÉÉÉ-HH-NN ÓÓ:PP alakban adja meg, pl. &quot;2024-06-15 13:45&quot;, vagy írja: now.</translation>
    </message>
    <message>
        <source>the year %1 is outside 2000 to 2099: the unit keeps only the last two digits; give a year from 2000 to 2099.</source>
        <translation>%1 nem 2000 és 2099 közötti év: az egység csak az utolsó két számjegyet tárolja; adjon meg 2000 és 2099 közötti évet.</translation>
    </message>
    <message>
        <source>give either a date and time or now, not both.</source>
        <translation>vagy dátumot és időt adjon meg, vagy now-t, a kettőt együtt nem.</translation>
    </message>
    <message>
        <source>set-clock needs a date and time (&quot;2024-06-15 13:45&quot;) or now.</source>
        <translation>a set-clock után dátum és idő (&quot;2024-06-15 13:45&quot;) vagy now kell.</translation>
    </message>
    <message>
        <source>write-key needs a group, a row and a key, e.g. write-key LAB 3 &quot;01 - 23 45 67 89 AB CD - EF&quot;.</source>
        <translation>a write-key után csoport, sor és kulcs kell, pl. write-key LAB 3 &quot;01 - 23 45 67 89 AB CD - EF&quot;.</translation>
    </message>
    <message>
        <source>row &apos;%1&apos; does not exist; the %3 group has rows 1 to %2.</source>
        <translation>nincs &apos;%1&apos; sor; a(z) %3 csoport sorai: 1–%2.</translation>
    </message>
    <message>
        <source>cannot write %1: %2; choose another file with -o.</source>
        <translation>%1 nem írható: %2; válasszon másik fájlt a -o kapcsolóval.</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Check the port name and the cable; quilo ports lists this machine&apos;s ports.</source>
        <translation>Ellenőrizze a port nevét és a kábelt; a quilo ports felsorolja a gép portjait.</translation>
    </message>
    <message>
        <source>Close the other program (or the other quilo) and try again.</source>
        <translation>Zárja be a másik programot (vagy a másik quilo-példányt), és próbálja újra.</translation>
    </message>
    <message>
        <source>Run: sudo adduser $USER dialout, then log out and in again.</source>
        <translation>Futtassa: sudo adduser $USER dialout, majd jelentkezzen ki és újra be.</translation>
    </message>
    <message>
        <source>Check the port with quilo ports, or try another one with --port.</source>
        <translation>Ellenőrizze a portot a quilo ports paranccsal, vagy próbáljon meg egy másikat a --port kapcsolóval.</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Eredmény</translation>
    </message>
    <message>
        <source>result %1</source>
        <translation>eredménykód: %1</translation>
    </message>
    <message>
        <source>%1 of %2 parts not read (%3)</source>
        <translation>%2 részből %1 nincs kiolvasva (%3)</translation>
    </message>
    <message>
        <source>%1 [%2] %3/%4, %5 left</source>
        <translation>%1 [%2] %3/%4, még %5</translation>
    </message>
    <message>
        <source>%1: %2 of %3 not read: %4.</source>
        <translation>%1: %3 rekordból %2 nincs kiolvasva: %4.</translation>
    </message>
    <message>
        <source>stopped by Ctrl-C: the records read so far are written out, the rest are marked not read.</source>
        <translation>leállítva (Ctrl-C): az eddig kiolvasott rekordok kiírva, a többi nem kiolvasottként megjelölve.</translation>
    </message>
    <message>
        <source>Set the unit&apos;s clock
  from %1
  to   %2
Write it? [y/N] </source>
        <translation>Az egység órájának beállítása
  régi: %1
  új:   %2
Mehet az írás? [i/N] </translation>
    </message>
    <message>
        <source>Write key %1 of the %2 group (entry %3)
  from %4
  to   %5
Write it? [y/N] </source>
        <translation>A(z) %2 csoport %1. kulcsának írása (%3. bejegyzés)
  régi: %4
  új:   %5
Mehet az írás? [i/N] </translation>
    </message>
    <message>
        <source>the PC&apos;s clock (now %1)</source>
        <translation>a PC órája (most %1)</translation>
    </message>
    <message>
        <source>nothing written.</source>
        <translation>nem történt írás.</translation>
    </message>
    <message>
        <source>the unit did not take the write: %1.</source>
        <translation>az egység nem fogadta el az írást: %1.</translation>
    </message>
    <message>
        <source>The unit holds %1.</source>
        <translation>Az egység ezt tárolja: %1.</translation>
    </message>
    <message>
        <source>the unit reads back %1 instead of %2: it does not hold the new value.</source>
        <translation>az egységből %2 helyett %1 olvasható vissza: nem az új értéket tárolja.</translation>
    </message>
    <message>
        <source>the write was answered, but reading it back failed: %1.</source>
        <translation>az írásra válasz jött, de a visszaolvasás nem sikerült: %1.</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>ismeretlen (%1)</translation>
    </message>
    <message>
        <source>Serial ports of this machine:</source>
        <translation>A gép soros portjai:</translation>
    </message>
    <message>
        <source>  none found</source>
        <translation>  egy sincs</translation>
    </message>
    <message>
        <source>Port names:</source>
        <translation>Portnevek:</translation>
    </message>
    <message>
        <source>(no device)</source>
        <translation>(nincs eszköz)</translation>
    </message>
    <message>
        <source>You are not in the dialout group, so serial ports will not open for you. Run: sudo adduser $USER dialout, then log out and in again.</source>
        <translation>Ön nem tagja a dialout csoportnak, ezért a soros portok nem nyílnak meg. Futtassa: sudo adduser $USER dialout, majd jelentkezzen ki és újra be.</translation>
    </message>
    <message>
        <source>simulated unit</source>
        <translation>szimulált egység</translation>
    </message>
    <message>
        <source>the simulated unit did not start: %1.</source>
        <translation>a szimulált egység nem indult el: %1.</translation>
    </message>
    <message>
        <source>cannot write the trace to %1: %2; choose another file.</source>
        <translation>a nyomkövetés nem írható a(z) %1 fájlba: %2; válasszon másik fájlt.</translation>
    </message>
    <message>
        <source>quilo %1</source>
        <translation>quilo %1</translation>
    </message>
    <message>
        <source>the PC&apos;s clock says %1, outside 2000 to 2099; set the PC&apos;s clock or give the date and time.</source>
        <translation>a PC órája szerint most %1 van, ez kívül esik a 2000–2099 tartományon; állítsa be a PC óráját, vagy adja meg a dátumot és az időt.</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>elküldve</translation>
    </message>
    <message>
        <source>checksum ok</source>
        <translation>ellenőrzőösszeg rendben</translation>
    </message>
    <message>
        <source>late reply, dropped</source>
        <translation>késői válasz, eldobva</translation>
    </message>
    <message>
        <source>(this program)</source>
        <translation>(ez a program)</translation>
    </message>
    <message>
        <source>(QUILO_PORTS)</source>
        <translation>(QUILO_PORTS)</translation>
    </message>
    <message>
        <source>(settings file)</source>
        <translation>(beállításfájl)</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(alapértelmezés)</translation>
    </message>
    <message>
        <source>the unit on %1 does not answer: not a single byte came back; check the cable, the unit&apos;s power and the port (quilo ports).</source>
        <translation>a(z) %1 porton lévő egység nem válaszol: egyetlen bájt sem jött vissza; ellenőrizze a kábelt, az egység tápellátását és a portot (quilo ports).</translation>
    </message>
    <message>
        <source>The answer to the write was damaged or missing (%1), but the unit holds the new key: %2.</source>
        <translation>Az írásra adott válasz sérült volt vagy hiányzott (%1), de az egység az új kulcsot tárolja: %2.</translation>
    </message>
    <message>
        <source>the answer to the write was damaged or missing (%1), and the unit still holds the old key (%2): the key was not written.</source>
        <translation>az írásra adott válasz sérült volt vagy hiányzott (%1), és az egység még a régi kulcsot tárolja (%2): a kulcs nem íródott be.</translation>
    </message>
    <message>
        <source>the answer to the write was damaged or missing (%1), and the unit holds %2, neither the old nor the new key.</source>
        <translation>az írásra adott válasz sérült volt vagy hiányzott (%1), és az egység ezt tárolja: %2, sem a régi, sem az új kulcsot.</translation>
    </message>
    <message>
        <source>the answer to the write was damaged or missing (%1), and the key could not be read back: the unit may hold either the old or the new key; check it with quilo read key-table %2.</source>
        <translation>az írásra adott válasz sérült volt vagy hiányzott (%1), és a kulcs nem olvasható vissza: az egység a régi és az új kulcsot is tárolhatja; ellenőrizze a quilo read key-table %2 paranccsal.</translation>
    </message>
    <message>
        <source>The answer to the write was damaged or missing (%1), but the unit holds the new time: %2.</source>
        <translation>Az írásra adott válasz sérült volt vagy hiányzott (%1), de az egység az új időt tárolja: %2.</translation>
    </message>
    <message>
        <source>the answer to the write was damaged or missing (%1), and the unit still holds its old time (%2): the clock was not set.</source>
        <translation>az írásra adott válasz sérült volt vagy hiányzott (%1), és az egység még a régi idejét tárolja (%2): az óra nincs beállítva.</translation>
    </message>
    <message>
        <source>the answer to the write was damaged or missing (%1), and the clock could not be read back: the unit may hold either the old or the new time; check it with quilo read datetime before writing again (every write enters a change in the date modification log).</source>
        <translation>az írásra adott válasz sérült volt vagy hiányzott (%1), és az óra nem olvasható vissza: az egység a régi és az új időt is tárolhatja; ellenőrizze a quilo read datetime paranccsal, mielőtt újra írna (minden írás bejegyzést tesz a dátummódosítási naplóba).</translation>
    </message>
    <message>
        <source>writing %1 failed: %2; nothing was written there, run the read again with another -o.</source>
        <translation>%1 írása nem sikerült: %2; oda semmi sem került, futtassa újra a kiolvasást másik -o értékkel.</translation>
    </message>
    <message>
        <source>nothing was read from the unit, so %1 was left as it was.</source>
        <translation>az egységből semmit sem sikerült kiolvasni, ezért %1 változatlan maradt.</translation>
    </message>
    <message>
        <source>--trace-file and -o name the same file (%1); give two different files.</source>
        <translation>a --trace-file és a -o ugyanazt a fájlt nevezi meg (%1); adjon meg két különböző fájlt.</translation>
    </message>
    <message>
        <source>writing the trace to %1 failed: %2; the trace is incomplete.</source>
        <translation>a nyomkövetés írása a(z) %1 fájlba nem sikerült: %2; a nyomkövetés hiányos.</translation>
    </message>
    <message>
        <source>%1 writes no data, so %2 does not apply; leave it out.</source>
        <translation>a(z) %1 nem ír ki adatot, ezért a(z) %2 itt nem érvényes; hagyja el.</translation>
    </message>
    <message>
        <source>the unit on %1 gave not a single byte back for %2, so each was given up; the unit may not know these commands.</source>
        <translation>a(z) %1 porton lévő egység egyetlen bájtot sem adott vissza ezekre: %2, ezért a program mindegyiket feladta; lehet, hogy az egység nem ismeri ezeket a parancsokat.</translation>
    </message>
    <message>
        <source>the unit on %1 answers too late for %2: its replies came after the time-outs and were dropped, so each was given up.</source>
        <translation>a(z) %1 porton lévő egység túl későn válaszol ezekre: %2; a válaszai az időkorlátok után érkeztek és eldobódtak, ezért a program mindegyiket feladta.</translation>
    </message>
    <message>
        <source>all %1 parts failed: %2</source>
        <translation>mind a(z) %1 rész sikertelen: %2</translation>
    </message>
    <message>
        <source>no reply to %1 parts in a row, the other %2 were not tried</source>
        <translation>%1 egymást követő részre nem jött válasz, a többi %2 részt nem próbálta meg</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>nincs válasz</translation>
    </message>
    <message>
        <source>show needs the read-out file to show: quilo show FILE [SET].</source>
        <translation>a show után meg kell adni a megjelenítendő kiolvasásfájlt: quilo show FÁJL [KÉSZLET].</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>%1: port could not be opened. %2</source>
        <translation>%1: a port nem nyitható meg. %2</translation>
    </message>
    <message>
        <source>%1: %2 of %3 records read</source>
        <translation>%1: %3 rekordból %2 kiolvasva</translation>
    </message>
    <message>
        <source>, %1 already read</source>
        <translation>, %1 már korábban kiolvasva</translation>
    </message>
    <message>
        <source>; %1 record failed: %2</source>
        <translation>; %1 rekord sikertelen: %2</translation>
    </message>
    <message>
        <source>; %1 records failed: %2</source>
        <translation>; %1 rekord sikertelen: %2</translation>
    </message>
    <message>
        <source>; stopped</source>
        <translation>; leállítva</translation>
    </message>
    <message>
        <source>Written to the unit</source>
        <translation>Beírva az egységbe</translation>
    </message>
    <message>
        <source>Write failed</source>
        <translation>Az írás nem sikerült</translation>
    </message>
    <message>
        <source>other error</source>
        <translation>egyéb hiba</translation>
    </message>
    <message>
        <source>%1: reading files is not supported; nothing was read from it</source>
        <translation>%1: fájlok olvasása nem támogatott; semmi sem lett beolvasva belőle</translation>
    </message>
    <message>
        <source>, %1 failed earlier (Load reads them again)</source>
        <translation>, %1 korábban sikertelen (a Betöltés újra kiolvassa őket)</translation>
    </message>
    <message>
        <source>; the unit does not answer on %1: check the cable, the unit&apos;s power and the port</source>
        <translation>; az egység nem válaszol a(z) %1 porton: ellenőrizze a kábelt, az egység tápellátását és a portot</translation>
    </message>
    <message>
        <source>; the line to the unit was lost (adapter pulled out?)</source>
        <translation>; megszakadt a vonal az egységgel (kihúzták az adaptert?)</translation>
    </message>
    <message>
        <source>Written: the unit&apos;s reply was damaged, but it holds the new value</source>
        <translation>Beírva: az egység válasza sérült volt, de az új értéket tárolja</translation>
    </message>
    <message>
        <source>Not written: the unit&apos;s reply was damaged and it still holds another value</source>
        <translation>Nincs beírva: az egység válasza sérült volt, és továbbra is más értéket tárol</translation>
    </message>
    <message>
        <source>The unit&apos;s reply was damaged and the value could not be read back: the unit may hold either; Load reads it again</source>
        <translation>Az egység válasza sérült volt, és az érték nem olvasható vissza: az egység a régit és az újat is tárolhatja; a Betöltés újra kiolvassa</translation>
    </message>
    <message>
        <source>%1: reading from the unit...</source>
        <translation>%1: kiolvasás az egységből...</translation>
    </message>
    <message>
        <source>Stopping after the current transaction...</source>
        <translation>Leállítás a folyamatban lévő tranzakció után...</translation>
    </message>
    <message>
        <source>Writing to the unit...</source>
        <translation>Írás az egységbe...</translation>
    </message>
    <message>
        <source>Stop the running transfer (Esc)
Stop</source>
        <translation>A futó átvitel leállítása (Esc)
Leállítás</translation>
    </message>
    <message>
        <source>written</source>
        <translation>beírva</translation>
    </message>
    <message>
        <source>Not read from the unit.</source>
        <translation>Nincs kiolvasva az egységből.</translation>
    </message>
    <message>
        <source>Could not be read: %1. Load tries again.</source>
        <translation>Nem sikerült kiolvasni: %1. A Betöltés újra megpróbálja.</translation>
    </message>
    <message>
        <source>%1 of %2 fields did not come (%3) and are left empty. Load tries again.</source>
        <translation>%2 mezőből %1 nem érkezett meg (%3), ezek üresen maradtak. A Betöltés újra megpróbálja.</translation>
    </message>
    <message>
        <source>The unit&apos;s clock has not been read.</source>
        <translation>Az egység órája még nincs kiolvasva.</translation>
    </message>
    <message>
        <source>The unit&apos;s clock could not be read: %1.</source>
        <translation>Az egység óráját nem sikerült kiolvasni: %1.</translation>
    </message>
    <message>
        <source>The unit&apos;s clock holds no valid date: %1 (bytes %2).</source>
        <translation>Az egység órájában nincs érvényes dátum: %1 (bájtok: %2).</translation>
    </message>
    <message>
        <source>A key has all 16 hexadecimal digits, in the form %1. Nothing was written.</source>
        <translation>Egy kulcs mind a 16 hexadecimális számjegyből áll, %1 alakban. Nem történt írás.</translation>
    </message>
    <message>
        <source>; %1 got no reply at all</source>
        <translation>; %1 rekordra semmilyen válasz nem jött</translation>
    </message>
    <message>
        <source>Read every data set and key group of the unit once
Read whole unit</source>
        <translation>Az egység minden adatkészletének és kulcscsoportjának kiolvasása
Teljes kiolvasás</translation>
    </message>
    <message>
        <source>Save the read-out to a new file
Save &amp;As...</source>
        <translation>A kiolvasás mentése új fájlba
Mentés má&amp;sként...</translation>
    </message>
    <message>
        <source>Export the data set shown as CSV
Data set as &amp;CSV...</source>
        <translation>A megjelenített adatkészlet exportálása CSV-fájlba
Adatkészlet &amp;CSV-fájlba...</translation>
    </message>
    <message>
        <source>Export the data set shown as JSON
Data set as &amp;JSON...</source>
        <translation>A megjelenített adatkészlet exportálása JSON-fájlba
Adatkészlet &amp;JSON-fájlba...</translation>
    </message>
    <message>
        <source>Export the whole read-out as CSV
Read-out as C&amp;SV...</source>
        <translation>A teljes kiolvasás exportálása CSV-fájlba
Kiolvasás C&amp;SV-fájlba...</translation>
    </message>
    <message>
        <source>Print the data set shown
&amp;Print data set...</source>
        <translation>A megjelenített adatkészlet nyomtatása
Adatkészlet &amp;nyomtatása...</translation>
    </message>
    <message>
        <source>Print a report of the whole read-out
Print &amp;report...</source>
        <translation>Jelentés nyomtatása a teljes kiolvasásról
&amp;Jelentés nyomtatása...</translation>
    </message>
    <message>
        <source>Save the data set shown as a PDF file
Data set as P&amp;DF...</source>
        <translation>A megjelenített adatkészlet mentése PDF-fájlba
Adatkészlet P&amp;DF-fájlba...</translation>
    </message>
    <message>
        <source>Save a report of the whole read-out as a PDF file
Report as PD&amp;F...</source>
        <translation>Jelentés mentése a teljes kiolvasásról PDF-fájlba
Jelentés PD&amp;F-fájlba...</translation>
    </message>
    <message>
        <source>Leave the file shown and read the unit again
&amp;Back to the unit</source>
        <translation>A megjelenített fájl bezárása, és újra az egység kiolvasása
&amp;Vissza az egységhez</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>E&amp;xportálás</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>Quilo read-outs (*.quilo)</source>
        <translation>Quilo-kiolvasások (*.quilo)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-fájlok (*.csv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-fájlok (*.json)</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-fájlok (*.pdf)</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.
What was shown before is kept.</source>
        <translation>%1 nem nyitható meg: %2.
Az eddig megjelenített adatok megmaradnak.</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1 %2.</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Mentve ide: %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Kiírva ide: %1</translation>
    </message>
    <message>
        <source>Shown from %1 (saved %2): nothing is read from or written to the unit. File, Back to the unit returns to it.</source>
        <translation>Megjelenítve innen: %1 (mentve: %2); az egységből semmi sem olvasódik ki, és semmi sem íródik bele. A Fájl, Vissza az egységhez paranccsal térhet vissza hozzá.</translation>
    </message>
    <message>
        <source>Whole unit: %1 of %2 records read</source>
        <translation>Teljes egység: %2 rekordból %1 kiolvasva</translation>
    </message>
    <message>
        <source>Quilo read-out</source>
        <translation>Quilo-kiolvasás</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Egység</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>Nyomtatva</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Kiolvasva</translation>
    </message>
    <message>
        <source>Unit&apos;s clock</source>
        <translation>Az egység órája</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Open a read-out</source>
        <translation>Kiolvasás megnyitása</translation>
    </message>
    <message>
        <source>Save the read-out</source>
        <translation>A kiolvasás mentése</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportálás</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Mentés PDF-fájlba</translation>
    </message>
    <message>
        <source>Nothing has been read yet.</source>
        <translation>Még semmi sincs kiolvasva.</translation>
    </message>
    <message>
        <source>Waiting for the transfer to stop...</source>
        <translation>Várakozás az átvitel leállására...</translation>
    </message>
    <message>
        <source>There is no serial port %1.</source>
        <translation>Nincs ilyen soros port: %1.</translation>
    </message>
    <message>
        <source>%1 is in use by another program.</source>
        <translation>A(z) %1 portot egy másik program használja.</translation>
    </message>
    <message>
        <source>No permission to open %1: the user must be allowed to use serial ports (on Linux, a member of the dialout group; log in again after adding).</source>
        <translation>Nincs jogosultság a(z) %1 megnyitásához: a felhasználónak engedéllyel kell rendelkeznie a soros portok használatához (Linuxon a dialout csoport tagjának kell lennie; a csoportba vétel után újra be kell jelentkezni).</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <translation>%1 nem nyitható meg: %2.</translation>
    </message>
    <message>
        <source>%1 does not support these line settings (baud rate, data bits, parity, stop bits).</source>
        <translation>%1 nem támogatja ezeket a vonalbeállításokat (átviteli sebesség, adatbitek, paritás, stopbitek).</translation>
    </message>
    <message>
        <source>      also as %1</source>
        <translation>      más néven: %1</translation>
    </message>
    <message>
        <source>latency timer %1 ms</source>
        <translation>késleltetési időzítő: %1 ms</translation>
    </message>
    <message>
        <source>%1 holds received bytes for up to %2 ms (its latency timer) unless its driver is in low-latency mode. The program asks for that mode at every open; where the driver does not grant it, every reply waits that long. To lower the timer until the adapter is unplugged: echo 1 | sudo tee %3 (for good: a udev rule, see the README, &quot;USB serial adapters&quot;).</source>
        <translation>A(z) %1 legfeljebb %2 ms-ig tartja vissza a fogadott bájtokat (ez a késleltetési időzítője), hacsak a meghajtója nem alacsony késleltetésű módban van. A program minden megnyitáskor kéri ezt a módot; ahol a meghajtó nem adja meg, ott minden válasz ennyit vár. Az időzítő csökkentése az adapter kihúzásáig: echo 1 | sudo tee %3 (tartósan: udev-szabállyal, lásd a README &quot;USB serial adapters&quot; részét).</translation>
    </message>
    <message>
        <source>A name under /dev/serial/by-id stays the same when the adapter is plugged in again. To keep Com2 on it, whatever number the adapter gets: QUILO_PORTS=&quot;Com2=%1&quot; (or that mapping under [Ports] in the settings file).</source>
        <translation>A /dev/serial/by-id alatti név ugyanaz marad, ha az adaptert újra csatlakoztatják. Hogy a Com2 ezen maradjon, akármilyen számot kap az adapter: QUILO_PORTS=&quot;Com2=%1&quot; (vagy ugyanez a leképezés a beállításfájl [Ports] szakaszában).</translation>
    </message>
    <message>
        <source>%1 leads nowhere: the port mapping %2 is malformed (%3). Fix it (entries Com1=/dev/... to Com4=/dev/...), or give the device path itself.</source>
        <translation>A(z) %1 nem vezet sehova: a(z) %2 portleképezés hibás (%3). Javítsa ki (Com1=/dev/... – Com4=/dev/... bejegyzések), vagy adja meg közvetlenül az eszköz útvonalát.</translation>
    </message>
    <message>
        <source>This is not a regular file.</source>
        <translation>Ez nem közönséges fájl.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; gives no device path starting with /</source>
        <translation>&quot;%1&quot; nem ad meg /-rel kezdődő eszközútvonalat</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no port name such as Com2</source>
        <translation>&quot;%1&quot; nem portnév (mint például Com2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no NAME=PATH entry</source>
        <translation>&quot;%1&quot; nem NÉV=ÚTVONAL alakú bejegyzés</translation>
    </message>
    <message>
        <source>%1 is mapped twice</source>
        <translation>%1 kétszer szerepel</translation>
    </message>
    <message>
        <source>not a Quilo read-out: %1</source>
        <translation>nem Quilo-kiolvasás: %1</translation>
    </message>
    <message>
        <source>not a Quilo read-out (it does not say format &quot;%1&quot;)</source>
        <translation>nem Quilo-kiolvasás (nem szerepel benne a &quot;%1&quot; formátum)</translation>
    </message>
    <message>
        <source>saved by a newer program (read-out format %1; this one reads format %2)</source>
        <translation>újabb program mentette (kiolvasásformátum: %1; ez a program ezt olvassa: %2)</translation>
    </message>
    <message>
        <source>damaged: %1</source>
        <translation>sérült: %1</translation>
    </message>
    <message>
        <source>too large to be a read-out (%1 bytes; at most %2)</source>
        <translation>túl nagy egy kiolvasáshoz (%1 bájt; legfeljebb %2)</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>nem közönséges fájl</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>nem olvasható: %1</translation>
    </message>
    <message>
        <source>could not be written: %1; the file as it was is untouched</source>
        <translation>nem sikerült kiírni: %1; a fájl korábbi tartalma érintetlen</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is missing or not what it should be</source>
        <translation>%1: &quot;%2&quot; hiányzik, vagy nem az, aminek lennie kellene</translation>
    </message>
    <message>
        <source>%1: there is no record with index %2</source>
        <translation>%1: nincs %2 indexű rekord</translation>
    </message>
    <message>
        <source>%1 %2 appears twice</source>
        <translation>%1 %2 kétszer szerepel</translation>
    </message>
    <message>
        <source>%1, record %2: a status word that means nothing</source>
        <translation>%1, %2. rekord: értelmetlen állapotszó</translation>
    </message>
    <message>
        <source>%1, record %2: the reply bytes are not %3 bytes in hexadecimal</source>
        <translation>%1, %2. rekord: a válaszbájtok nem %3 bájtnyi hexadecimális szöveg</translation>
    </message>
    <message>
        <source>%1, record %2: marked read but holds no reply bytes</source>
        <translation>%1, %2. rekord: kiolvasottnak van jelölve, de nincsenek válaszbájtjai</translation>
    </message>
    <message>
        <source>%1, record %2: the time it was read is not a date and time</source>
        <translation>%1, %2. rekord: a kiolvasás ideje nem dátum és idő</translation>
    </message>
    <message>
        <source>no data set &quot;%1&quot;</source>
        <translation>nincs &quot;%1&quot; adatkészlet</translation>
    </message>
    <message>
        <source>%d.</source>
        <translation>%d.</translation>
    </message>
    <message>
        <source>%02X - %02X %02X %02X %02X %02X %02X - %02X</source>
        <translation>%02X - %02X %02X %02X %02X %02X %02X - %02X</translation>
    </message>
    <message>
        <source>%d</source>
        <translation>%d</translation>
    </message>
    <message>
        <source>%02X</source>
        <translation>%02X</translation>
    </message>
    <message>
        <source>20%02X</source>
        <translation>20%02X</translation>
    </message>
    <message>
        <source>%s:%s</source>
        <translation>%s:%s</translation>
    </message>
    <message>
        <source>%s:%s:%s</source>
        <translation>%s:%s:%s</translation>
    </message>
    <message>
        <source>%s  /  %s</source>
        <translation>%s  /  %s</translation>
    </message>
    <message>
        <source>Com1</source>
        <translation>Com1</translation>
    </message>
    <message>
        <source>Com2</source>
        <translation>Com2</translation>
    </message>
    <message>
        <source>Com3</source>
        <translation>Com3</translation>
    </message>
    <message>
        <source>Com4</source>
        <translation>Com4</translation>
    </message>
    <message>
        <source>%1 (byte %2)</source>
        <translation>%1 (%2. bájt)</translation>
    </message>
    <message>
        <source>no JSON object</source>
        <translation>nincs JSON-objektum</translation>
    </message>
    <message>
        <source>y|yes</source>
        <translation>i|igen</translation>
    </message>
    <message>
        <source>Export the whole read-out as JSON
Read-out as JS&amp;ON...</source>
        <translation>A teljes kiolvasás exportálása JSON-fájlba
Kiolvasás JS&amp;ON-fájlba...</translation>
    </message>
    <message>
        <source>Usage: quilo COMMAND [options]

Commands:
  ports                         this machine&apos;s serial ports, and what Com1 to Com4 stand for
  read SET                      read a data set: counters, datetime, current-key, config,
                                conf-event [1-20], daily, monthly, quarterly, yearly, date-log,
                                key-logs OMH|SZF, key-table organizer|LAB|SZF|OMH, or all
  set-clock &quot;YYYY-MM-DD HH:MM&quot;  set the unit&apos;s clock (set-clock now: the PC&apos;s clock)
  write-key GROUP ROW KEY       write one key of a key-table group (ROW as read key-table lists it)
  show FILE [SET]               print a saved read-out (.quilo) as read printed it, or one set of it
  history [UNIT]                the units in the visit history, or one unit&apos;s visits (TYPE/NUMBER)
  history import FILE...        record saved .quilo files as visits
  history sync                  send the visits kept on this PC to the history server
  compare [VISIT VISIT | UNIT]  what changed between two visits (default: the last two)
  collect [PORT...]             read many units side by side, each visit recorded and compared
                                (collect --help)
  serve                         the visit history as a site for a web browser (serve --help)

Options:
  -p, --port PORT        Com1 to Com4, a device path, or tcp:// or rfc2217:// HOST:PORT
                         (+tls: over TLS; default Com2)
  -k, --user-key KEY     key mode: present this user key (16 hex digits) before each request
  -f, --format FORMAT    table (default), csv, json, or quilo (read: the read-out file)
  -o, --output FILE      write to FILE instead of standard output (- is standard output;
                         FILE.quilo: the read-out file, to open in the window or show)
  -s, --separator CHAR   CSV separator (default &apos;;&apos; where the decimal separator is &apos;,&apos;, else &apos;,&apos;)
  -y, --yes              write without asking
      --now              set-clock: the PC&apos;s clock
      --trace            every frame in hex, with time and checksum verdict, on standard error
      --trace-file FILE  the same into FILE
      --simulate         use the built-in simulated unit instead of a port
      --sim-pace MS      with --simulate: the unit waits MS milliseconds before each reply
      --history URL      the visit history: postgresql://user:password@host:port/database or a file
      --no-history       read all: record no visit
      --lang LANGUAGE    en or hu (default: the locale&apos;s); JSON stays in English
  -h, --help             this text
      --version          the program&apos;s version

Exit status: 0 everything read (or written and read back), 1 some records failed or a write
did not hold, 2 the port did not open, 64 bad command line, 65 show: not a read-out this
program reads, 66 show: the file cannot be read, 74 the output or the trace could not be
written. compare: 1 a flag was raised. history, compare: 69 the history cannot be reached.
</source>
        <translation>Használat: quilo PARANCS [kapcsolók]

Parancsok:
  ports                         a gép soros portjai, és hogy mit jelent a Com1–Com4
  read KÉSZLET                  egy adatkészlet kiolvasása: counters, datetime, current-key,
                                config, conf-event [1-20], daily, monthly, quarterly, yearly,
                                date-log, key-logs OMH|SZF, key-table organizer|LAB|SZF|OMH
                                vagy all
  set-clock &quot;ÉÉÉÉ-HH-NN ÓÓ:PP&quot;  az egység órájának beállítása (set-clock now: a PC órája)
  write-key CSOPORT SOR KULCS   egy kulcstáblacsoport egyetlen kulcsának írása (a SOR úgy,
                                ahogy a read key-table felsorolja)
  show FÁJL [KÉSZLET]           mentett kiolvasás (.quilo) kiírása úgy, ahogy a read kiírta,
                                vagy csak egy készletéé
  history [EGYSÉG]              az előzményekben szereplő egységek, vagy egy egység látogatásai
                                (TÍPUS/SZÁM)
  history import FÁJL...        mentett .quilo fájlok rögzítése látogatásként
  history sync                  az ezen a PC-n őrzött látogatások elküldése az előzmények
                                kiszolgálójára
  compare [LÁT. LÁT. | EGYSÉG]  mi változott két látogatás között (alapértelmezés: az utolsó
                                kettő)
  collect [PORT...]             sok egység kiolvasása egymás mellett, minden látogatás
                                rögzítve és összehasonlítva (collect --help)
  serve                         a látogatási előzmények webböngészőnek szóló oldalként
                                (serve --help)

Kapcsolók:
  -p, --port PORT        Com1–Com4, egy eszköz útvonala, vagy tcp:// ill. rfc2217:// GÉP:PORT
                         (+tls: TLS-en át; alapértelmezés: Com2)
  -k, --user-key KULCS   kulcsmód: ezt a felhasználói kulcsot (16 hexadecimális számjegy)
                         adja át minden kérés előtt
  -f, --format FORMÁTUM  table (alapértelmezés), csv, json vagy quilo (read: kiolvasásfájl)
  -o, --output FÁJL      a kimenet a FÁJL, nem a szabványos kimenet (a - a szabványos kimenet;
                         FÁJL.quilo: kiolvasásfájl, az ablakban vagy a show-val megnyitható)
  -s, --separator KAR    CSV-elválasztó (alapértelmezés: &apos;;&apos;, ahol a tizedesjel &apos;,&apos;, máshol &apos;,&apos;)
  -y, --yes              írás kérdés nélkül
      --now              set-clock: a PC órája
      --trace            minden keret hexában, idővel és az ellenőrzőösszeg eredményével,
                         a szabványos hibakimenetre
      --trace-file FÁJL  ugyanez a FÁJL-ba
      --simulate         a beépített szimulált egység használata port helyett
      --sim-pace MS      a --simulate mellett: az egység MS ezredmásodpercet vár a válaszok előtt
      --history URL      a látogatási előzmények helye:
                         postgresql://felhasználó:jelszó@gép:port/adatbázis vagy egy fájl
      --no-history       read all: nem rögzít látogatást
      --lang NYELV       en vagy hu (alapértelmezés: a területi beállításé); a JSON angol marad
  -h, --help             ez a szöveg
      --version          a program verziója

Kilépési kód: 0 minden kiolvasva (vagy beírva és visszaolvasva), 1 egyes rekordok
sikertelenek, vagy egy írás nem maradt meg, 2 a port nem nyílt meg, 64 hibás parancssor,
65 show: nem olyan kiolvasás, amelyet ez a program olvas, 66 show: a fájl nem olvasható,
74 a kimenet vagy a nyomkövetés nem írható. compare: 1 jelzés keletkezett. history, compare:
69 az előzmények nem érhetők el.
</translation>
    </message>
    <message>
        <source>the history location %1 cannot be used: %2</source>
        <translation>az előzmények helye (%1) nem használható: %2</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>üres</translation>
    </message>
    <message>
        <source>it is not a URL such as postgresql://user:password@host:5432/database or a file path</source>
        <translation>nem olyan URL, mint a postgresql://felhasználó:jelszó@gép:5432/adatbázis, és nem is fájlútvonal</translation>
    </message>
    <message>
        <source>an SQLite history needs an absolute file path (sqlite:///home/me/history.sqlite)</source>
        <translation>az SQLite-előzményekhez abszolút fájlútvonal kell (sqlite:///home/en/history.sqlite)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a kind of store this program knows (postgresql, sqlite)</source>
        <translation>„%1”: ezt a tárolófajtát a program nem ismeri (postgresql, sqlite)</translation>
    </message>
    <message>
        <source>the URL option &quot;%1&quot; is not known or has no value (known: sslmode, connect_timeout, application_name, host)</source>
        <translation>a(z) „%1” URL-beállítás ismeretlen vagy nincs értéke (ismertek: sslmode, connect_timeout, application_name, host)</translation>
    </message>
    <message>
        <source>it names no server (postgresql://user:password@HOST:5432/database)</source>
        <translation>nem nevez meg kiszolgálót (postgresql://felhasználó:jelszó@GÉP:5432/adatbázis)</translation>
    </message>
    <message>
        <source>it names no database (postgresql://user:password@host:5432/DATABASE)</source>
        <translation>nem nevez meg adatbázist (postgresql://felhasználó:jelszó@gép:5432/ADATBÁZIS)</translation>
    </message>
    <message>
        <source>the unit&apos;s configuration was not read, so the read-out cannot be filed under a unit: nothing was recorded in the history</source>
        <translation>az egység konfigurációja nem lett kiolvasva, így a kiolvasás nem sorolható egységhez: az előzményekbe semmi sem került</translation>
    </message>
    <message>
        <source>the file does not say when it was read: nothing was recorded in the history</source>
        <translation>a fájlból nem derül ki, mikor készült a kiolvasás: az előzményekbe semmi sem került</translation>
    </message>
    <message>
        <source>the store holds a damaged visit</source>
        <translation>a tároló sérült látogatást tartalmaz</translation>
    </message>
    <message>
        <source>the Qt SQL driver %1 is not installed (Debian: libqt6sql6-sqlite, libqt6sql6-psql)</source>
        <translation>a(z) %1 Qt SQL-illesztő nincs telepítve (Debian: libqt6sql6-sqlite, libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>the history at %1 cannot be opened: %2</source>
        <translation>a(z) %1 helyen lévő előzmények nem nyithatók meg: %2</translation>
    </message>
    <message>
        <source>the folder %1 cannot be created</source>
        <translation>a(z) %1 mappa nem hozható létre</translation>
    </message>
    <message>
        <source>the history at %1 cannot be prepared: %2</source>
        <translation>a(z) %1 helyen lévő előzmények nem készíthetők elő: %2</translation>
    </message>
    <message>
        <source>its schema_version table cannot be read</source>
        <translation>a schema_version táblája nem olvasható</translation>
    </message>
    <message>
        <source>it was made by a newer program (schema %1; this program knows up to %2)</source>
        <translation>újabb program hozta létre (%1. séma; ez a program legfeljebb a(z) %2. sémát ismeri)</translation>
    </message>
    <message>
        <source>the history is not open</source>
        <translation>az előzmények nincsenek megnyitva</translation>
    </message>
    <message>
        <source>the history at %1 could not record the visit: %2</source>
        <translation>a(z) %1 helyen lévő előzmények nem tudták rögzíteni a látogatást: %2</translation>
    </message>
    <message>
        <source>the history at %1 could not be read: %2</source>
        <translation>a(z) %1 helyen lévő előzmények nem olvashatók: %2</translation>
    </message>
    <message>
        <source>no unit &quot;%1&quot; in the history (quilo history lists them)</source>
        <translation>nincs „%1” egység az előzményekben (a quilo history felsorolja őket)</translation>
    </message>
    <message>
        <source>several units have the number &quot;%1&quot;: name it as TYPE/NUMBER</source>
        <translation>több egységnek is „%1” a száma: adja meg TÍPUS/SZÁM alakban</translation>
    </message>
    <message>
        <source>the history at %1 holds no visit yet</source>
        <translation>a(z) %1 helyen lévő előzményekben még nincs látogatás</translation>
    </message>
    <message>
        <source>no visit &quot;%1&quot; in the history (quilo history UNIT lists them)</source>
        <translation>nincs „%1” látogatás az előzményekben (a quilo history EGYSÉG felsorolja őket)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names several visits: give more of its id</source>
        <translation>„%1” több látogatásra is illik: adja meg hosszabban az azonosítót</translation>
    </message>
    <message>
        <source>Visit of %1 recorded in the history (%2).</source>
        <translation>A(z) %1 látogatása rögzítve az előzményekben (%2).</translation>
    </message>
    <message>
        <source>This read-out of %1 is in the history already.</source>
        <translation>A(z) %1 e kiolvasása már szerepel az előzményekben.</translation>
    </message>
    <message>
        <source>%1 visit(s) kept on this PC were sent too.</source>
        <translation>Az ezen a PC-n őrzött %1 látogatás is elküldve.</translation>
    </message>
    <message>
        <source>The visit could not be recorded (%1), nor kept on this PC (%2).</source>
        <translation>A látogatás nem rögzíthető (%1), és ezen a PC-n sem őrizhető meg (%2).</translation>
    </message>
    <message>
        <source>%1. The visit is kept on this PC and sent when the history can be reached (%2 waiting).</source>
        <translation>%1. A látogatást ez a PC őrzi, és elküldi, amint az előzmények elérhetők (%2 várakozik).</translation>
    </message>
    <message>
        <source>Counter lower than at the earlier visit</source>
        <translation>A számláló kisebb, mint a korábbi látogatáskor</translation>
    </message>
    <message>
        <source>Closed period changed</source>
        <translation>Lezárt időszak megváltozott</translation>
    </message>
    <message>
        <source>Configuration changed</source>
        <translation>A konfiguráció megváltozott</translation>
    </message>
    <message>
        <source>New configuration event</source>
        <translation>Új konfigurációs esemény</translation>
    </message>
    <message>
        <source>Clock set (new date modification)</source>
        <translation>Órabeállítás (új dátummódosítás)</translation>
    </message>
    <message>
        <source>Key changed</source>
        <translation>Kulcs megváltozott</translation>
    </message>
    <message>
        <source>Unit clock off the PC&apos;s clock by</source>
        <translation>Az egység órájának eltérése a PC órájától</translation>
    </message>
    <message>
        <source>%1 d %2 h</source>
        <translation>%1 nap %2 óra</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 óra %2 perc</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Időszak</translation>
    </message>
    <message>
        <source>Unit clock (later: off the PC&apos;s by)</source>
        <translation>Az egység órája (később: eltérés a PC-től)</translation>
    </message>
    <message>
        <source>Clock drift</source>
        <translation>Órasietés/késés</translation>
    </message>
    <message>
        <source>%1 s per day</source>
        <translation>napi %1 mp</translation>
    </message>
    <message>
        <source>Cash in - cash out</source>
        <translation>Befizetés - kifizetés</translation>
    </message>
    <message>
        <source>Stake - win</source>
        <translation>Tét - nyeremény</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Típus</translation>
    </message>
    <message>
        <source>Manufacturing no.</source>
        <translation>Gyártási szám</translation>
    </message>
    <message>
        <source>Visits</source>
        <translation>Látogatások</translation>
    </message>
    <message>
        <source>Last visit</source>
        <translation>Utolsó látogatás</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Látogatás</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Azonosító</translation>
    </message>
    <message>
        <source>PC time</source>
        <translation>PC ideje</translation>
    </message>
    <message>
        <source>Unit clock</source>
        <translation>Egység órája</translation>
    </message>
    <message>
        <source>Clock off by</source>
        <translation>Óraeltérés</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Forrás</translation>
    </message>
    <message>
        <source>Port or file</source>
        <translation>Port vagy fájl</translation>
    </message>
    <message>
        <source>history import needs one or more .quilo files</source>
        <translation>a history import egy vagy több .quilo fájlt vár</translation>
    </message>
    <message>
        <source>%1 visit(s) are still kept on this PC: %2</source>
        <translation>még %1 látogatást őriz ez a PC: %2</translation>
    </message>
    <message>
        <source>the two visits are of different units</source>
        <translation>a két látogatás különböző egységeké</translation>
    </message>
    <message>
        <source>the unit has fewer than two visits: nothing to compare</source>
        <translation>az egységnek kettőnél kevesebb látogatása van: nincs mit összevetni</translation>
    </message>
    <message>
        <source>compare takes two visits, one unit, or nothing (the last two visits of the unit read last)</source>
        <translation>a compare két látogatást, egy egységet vagy semmit sem vár (ekkor a legutóbb kiolvasott egység utolsó két látogatását)</translation>
    </message>
    <message>
        <source>Unit %1: visit %2 compared with visit %3</source>
        <translation>%1 egység: a(z) %2 látogatás összevetve a(z) %3 látogatással</translation>
    </message>
    <message>
        <source>Earlier</source>
        <translation>Korábbi</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Későbbi</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Különbség</translation>
    </message>
    <message>
        <source>%1 flag(s) raised</source>
        <translation>%1 jelzés</translation>
    </message>
    <message>
        <source>The whole-unit read-out did not end normally (stopped, or the port was lost): it was not recorded in the history.</source>
        <translation>A teljes kiolvasás nem rendben ért véget (leállították, vagy a port elveszett): nem került az előzményekbe.</translation>
    </message>
    <message>
        <source>Import stopped: the files after this one were not recorded.</source>
        <translation>Az importálás leállt: az ezt követő fájlok nem lettek rögzítve.</translation>
    </message>
    <message>
        <source>Record every whole-unit read-out</source>
        <translation>Minden teljes kiolvasás rögzítése</translation>
    </message>
    <message>
        <source>this PC (or postgresql://user:password@host:5432/database)</source>
        <translation>ez a PC (vagy postgresql://felhasználó:jelszó@gép:5432/adatbázis)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Alkalmaz</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Frissítés</translation>
    </message>
    <message>
        <source>Import files...</source>
        <translation>Fájlok importálása...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Leállítás</translation>
    </message>
    <message>
        <source>Unit / visit</source>
        <translation>Egység / látogatás</translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation>Összevetés</translation>
    </message>
    <message>
        <source>Stake and win</source>
        <translation>Tét és nyeremény</translation>
    </message>
    <message>
        <source>Cash in and cash out</source>
        <translation>Befizetés és kifizetés</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Naplók</translation>
    </message>
    <message>
        <source>History: %1 (from %2)</source>
        <translation>Előzmények: %1 (forrás: %2)</translation>
    </message>
    <message>
        <source>Importing %1 file(s)...</source>
        <translation>%1 fájl importálása...</translation>
    </message>
    <message>
        <source>%1 visit(s)</source>
        <translation>%1 látogatás</translation>
    </message>
    <message>
        <source>No visit recorded yet: read the whole unit, or import saved read-outs.</source>
        <translation>Még nincs rögzített látogatás: olvassa ki a teljes egységet, vagy importáljon mentett kiolvasásokat.</translation>
    </message>
    <message>
        <source>Flags (%1)</source>
        <translation>Jelzések (%1)</translation>
    </message>
    <message>
        <source>Log rows added since</source>
        <translation>Azóta hozzáadott naplósorok</translation>
    </message>
    <message>
        <source>Counters over the period</source>
        <translation>Számlálók az időszak alatt</translation>
    </message>
    <message>
        <source>Period and clock</source>
        <translation>Időszak és óra</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nincs</translation>
    </message>
    <message>
        <source>Counters across the visits</source>
        <translation>Számlálók a látogatások során</translation>
    </message>
    <message>
        <source>The units&apos; visits and what changed between them
History</source>
        <translation>Az egységek látogatásai és a köztük történt változások
Előzmények</translation>
    </message>
    <message>
        <source>Visit history</source>
        <translation>Látogatási előzmények</translation>
    </message>
    <message>
        <source>%1 visit(s) wait on this PC to be sent: %2</source>
        <translation>%1 látogatás vár ezen a PC-n elküldésre: %2</translation>
    </message>
    <message>
        <source>%1 for %2</source>
        <translation>%1 ide: %2</translation>
    </message>
    <message>
        <source>%1 for a history not known: quilo history sync --history URL sends them to the history named</source>
        <translation>%1 ismeretlen előzményekhez: a quilo history sync --history URL a megnevezett előzményekbe küldi őket</translation>
    </message>
    <message>
        <source>%1 for %2, which names no history: quilo history sync --history URL sends them to the history named</source>
        <translation>%1 ide: %2, ami nem nevez meg előzményeket: a quilo history sync --history URL a megnevezett előzményekbe küldi őket</translation>
    </message>
    <message>
        <source>writing to standard output failed after %1 of %2 bytes: %3; what came out is incomplete.</source>
        <translation>a szabványos kimenet írása %2 bájtból %1 után nem sikerült: %3; ami kiíródott, hiányos.</translation>
    </message>
    <message>
        <source>writing %1 failed: %2; what it received is incomplete.</source>
        <translation>%1 írása nem sikerült: %2; ami oda került, hiányos.</translation>
    </message>
    <message>
        <source>%1 %2 is the visit history&apos;s file; give another file.</source>
        <translation>%1 %2 a látogatási előzmények fájlja; adjon meg másik fájlt.</translation>
    </message>
    <message>
        <source>unknown language &quot;%1&quot; for --lang; it takes %2.</source>
        <translation>ismeretlen nyelv a --lang után: „%1”; lehetséges értékek: %2.</translation>
    </message>
    <message>
        <source>-o needs a file name (- for standard output).</source>
        <translation>a -o után fájlnév kell (a - a szabványos kimenet).</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; appears twice in one object</source>
        <translation>a(z) „%1” kulcs kétszer szerepel egy objektumban</translation>
    </message>
    <message>
        <source>%1: %2 of %2 records read before; Load reads them again</source>
        <translation>%1: %2 rekordból %2 már korábban kiolvasva; a Betöltés újra kiolvassa őket</translation>
    </message>
    <message>
        <source>%1 does not take %2; leave it out.</source>
        <translation>a(z) %1 parancs nem fogadja el ezt: %2; hagyja el.</translation>
    </message>
    <message>
        <source>Usage: quilo collect [PORT...] [--units FILE] [options]
Reads every unit listed, each a whole-unit read-out recorded in the visit history and compared with
that unit&apos;s previous visit; units are read side by side, each port on its own line.
  --units FILE        the units, one a line: NAME PORT [key=FILE] (default: %1)
  -j, --jobs N        read at most N units at once (default: all)
  --retries N         try a failed unit again up to N times (default 3), with a growing pause
  --retry-pause SEC   the first pause (default 30; it doubles with each try)
  --silence SEC       a unit that sends no record for SEC seconds is given up (default 15)
  --every DURATION    run as a service: collect again every DURATION (30m, 1h, 1d)
  --at HH:MM          run as a service: collect every day at HH:MM
  -f table|json       the summary on standard output (default: table)
  --on-flag CMD       run CMD for each unit with a flag, the comparison as JSON on its input
  --on-flag-timeout SEC  end CMD after SEC seconds (default 60)
  --history URL, --no-history  where visits are recorded, or not at all
Exit status: 0 every unit read and no flag raised, 1 a unit failed or a flag was raised,
2 no unit could be reached, 64 bad command line, 65 a malformed units file, 66 a units file not read.</source>
        <translation>Használat: quilo collect [PORT...] [--units FÁJL] [kapcsolók]
Kiolvassa a felsorolt egységeket: mindegyikből teljes kiolvasás készül, amely a látogatási előzményekbe
kerül, és összeveti az egység előző látogatásával; az egységeket párhuzamosan olvassa, minden portot külön vonalon.
  --units FÁJL        az egységek soronként: NÉV PORT [key=FÁJL] (alapértelmezés: %1)
  -j, --jobs N        legfeljebb N egységet olvas egyszerre (alapértelmezés: mindet)
  --retries N         a sikertelen egységet legfeljebb N-szer újra próbálja (alapértelmezés 3), egyre hosszabb szünettel
  --retry-pause MP    az első szünet (alapértelmezés 30; minden próbával duplázódik)
  --silence MP        az az egység, amely MP másodpercig egy rekordot sem küld, kimarad (alapértelmezés 15)
  --every IDŐTARTAM   szolgáltatásként: IDŐTARTAMonként újra kiolvas (30m, 1h, 1d)
  --at ÓÓ:PP          szolgáltatásként: minden nap ÓÓ:PP-kor kiolvas
  -f table|json       az összesítés a szabványos kimenetre (alapértelmezés: table)
  --on-flag PARANCS   minden jelzést adó egységre lefuttatja a PARANCSot, bemenetén az összevetés JSON-ja
  --on-flag-timeout MP  a PARANCSot MP másodperc után leállítja (alapértelmezés 60)
  --history URL, --no-history  hová kerülnek a látogatások, vagy sehová
Kilépési kód: 0 minden egység kiolvasva, jelzés nélkül; 1 egy egység sikertelen vagy jelzést adott;
2 egyik egység sem volt elérhető; 64 hibás parancssor; 65 hibás egységfájl; 66 az egységfájl nem olvasható.</translation>
    </message>
    <message>
        <source>unknown option %1 for collect; quilo collect --help lists them.</source>
        <translation>a(z) %1 kapcsolót a collect nem ismeri; a quilo collect --help felsorolja őket.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a value it takes; quilo collect --help says what it takes.</source>
        <translation>%1: a(z) „%2” nem elfogadható érték; a quilo collect --help megmondja, mit fogad el.</translation>
    </message>
    <message>
        <source>--every and --at cannot be given together.</source>
        <translation>az --every és az --at nem adható meg együtt.</translation>
    </message>
    <message>
        <source>no units to read: list them in %1 (one a line: a name and a port) or give ports on the command line.</source>
        <translation>nincs kiolvasandó egység: sorolja fel őket itt: %1 (soronként egy név és egy port), vagy adjon meg portokat a parancssorban.</translation>
    </message>
    <message>
        <source>cannot read the units file %1: %2</source>
        <translation>a(z) %1 egységfájl nem olvasható: %2</translation>
    </message>
    <message>
        <source>%1 line %2: %3</source>
        <translation>%1, %2. sor: %3</translation>
    </message>
    <message>
        <source>a unit needs a name and a port</source>
        <translation>egy egységhez név és port kell</translation>
    </message>
    <message>
        <source>unknown entry &quot;%1&quot; (a unit takes a name, a port and key=FILE)</source>
        <translation>ismeretlen bejegyzés: „%1” (egy egységhez név, port és key=FÁJL tartozhat)</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is given twice</source>
        <translation>a(z) „%1” név kétszer szerepel</translation>
    </message>
    <message>
        <source>the port %1 is given twice (line %2 has it too)</source>
        <translation>a(z) %1 port kétszer szerepel (a(z) %2. sorban is)</translation>
    </message>
    <message>
        <source>the line is longer than %1 characters</source>
        <translation>a sor hosszabb %1 karakternél</translation>
    </message>
    <message>
        <source>more than %1 units</source>
        <translation>több mint %1 egység</translation>
    </message>
    <message>
        <source>the key file %1 cannot be read: %2</source>
        <translation>a(z) %1 kulcsfájl nem olvasható: %2</translation>
    </message>
    <message>
        <source>the key file %1 may be read by others: only its owner may read it (chmod 600 %1)</source>
        <translation>a(z) %1 kulcsfájlt mások is olvashatják: csak a tulajdonosa olvashatja (chmod 600 %1)</translation>
    </message>
    <message>
        <source>the key file %1 holds no user key (16 hexadecimal digits)</source>
        <translation>a(z) %1 kulcsfájlban nincs felhasználói kulcs (16 hexadecimális számjegy)</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1 (%2): %3</translation>
    </message>
    <message>
        <source>reading (attempt %1)</source>
        <translation>kiolvasás (%1. próba)</translation>
    </message>
    <message>
        <source>read: %1 of %2 records in %3 s</source>
        <translation>kiolvasva: %2 rekordból %1, %3 mp alatt</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>sikertelen: %1</translation>
    </message>
    <message>
        <source>failed: %1; trying again in %2 s</source>
        <translation>sikertelen: %1; újra %2 mp múlva</translation>
    </message>
    <message>
        <source>the port is in use by another program (another collector?): skipped</source>
        <translation>a portot egy másik program használja (egy másik gyűjtő?): kihagyva</translation>
    </message>
    <message>
        <source>the unit does not answer: no record came back in %1 s</source>
        <translation>az egység nem válaszol: %1 mp alatt egy rekord sem jött vissza</translation>
    </message>
    <message>
        <source>the line was lost during the read</source>
        <translation>a vonal a kiolvasás közben megszakadt</translation>
    </message>
    <message>
        <source>stopped before the read was complete</source>
        <translation>a kiolvasás vége előtt leállítva</translation>
    </message>
    <message>
        <source>not read: the collection was stopped first</source>
        <translation>nincs kiolvasva: a gyűjtés előbb leállt</translation>
    </message>
    <message>
        <source>%1 flag(s) raised: %2</source>
        <translation>%1 jelzés: %2</translation>
    </message>
    <message>
        <source>no earlier visit to compare with</source>
        <translation>nincs korábbi látogatás az összevetéshez</translation>
    </message>
    <message>
        <source>not compared: %1</source>
        <translation>nincs összevetve: %1</translation>
    </message>
    <message>
        <source>--on-flag command ended with status %1</source>
        <translation>az --on-flag parancs %1 kóddal ért véget</translation>
    </message>
    <message>
        <source>--on-flag command failed: %1</source>
        <translation>az --on-flag parancs sikertelen: %1</translation>
    </message>
    <message>
        <source>--on-flag command did not end within %1 s and was killed</source>
        <translation>az --on-flag parancs %1 mp alatt nem ért véget, leállítva</translation>
    </message>
    <message>
        <source>stopping: the reads end after their current transaction, what is complete is recorded</source>
        <translation>leállás: a kiolvasások az aktuális tranzakció után véget érnek, a teljesek rögzítésre kerülnek</translation>
    </message>
    <message>
        <source>collecting %1 unit(s), %2 at a time</source>
        <translation>%1 egység gyűjtése, egyszerre %2</translation>
    </message>
    <message>
        <source>next collection at %1</source>
        <translation>következő gyűjtés: %1</translation>
    </message>
    <message>
        <source>the history is off: the visit was not recorded</source>
        <translation>az előzmények ki vannak kapcsolva: a látogatás nincs rögzítve</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Egység</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Eredmény</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Látogatás</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Jelzések</translation>
    </message>
    <message>
        <source>read</source>
        <translation>kiolvasva</translation>
    </message>
    <message>
        <source>read, %1 record(s) failed</source>
        <translation>kiolvasva, %1 rekord sikertelen</translation>
    </message>
    <message>
        <source>recorded</source>
        <translation>rögzítve</translation>
    </message>
    <message>
        <source>kept on this PC</source>
        <translation>ezen a gépen megőrizve</translation>
    </message>
    <message>
        <source>not recorded</source>
        <translation>nincs rögzítve</translation>
    </message>
    <message>
        <source>%1 of %2 unit(s) read, %3 failed, %4 with flags</source>
        <translation>%2 egységből %1 kiolvasva, %3 sikertelen, %4 jelzéssel</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no network port (%2)</source>
        <translation>„%1” nem hálózati port (%2)</translation>
    </message>
    <message>
        <source>%1 is not a network port: %2. Give tcp://HOST:PORT or rfc2217://HOST:PORT, with +tls for TLS (tcp+tls://, rfc2217+tls://).</source>
        <translation>A(z) %1 nem hálózati port: %2. Adja meg így: tcp://HOST:PORT vagy rfc2217://HOST:PORT, TLS-hez +tls-sel (tcp+tls://, rfc2217+tls://).</translation>
    </message>
    <message>
        <source>the scheme %1 is not tcp, rfc2217, tcp+tls or rfc2217+tls</source>
        <translation>a(z) %1 séma nem tcp, rfc2217, tcp+tls vagy rfc2217+tls</translation>
    </message>
    <message>
        <source>it needs a host and a port number: HOST:PORT, or [ADDRESS]:PORT for IPv6</source>
        <translation>gépnév és portszám kell: HOST:PORT, IPv6 esetén [ADDRESS]:PORT</translation>
    </message>
    <message>
        <source>the port number must be 1 to 65535, not &quot;%1&quot;</source>
        <translation>a portszám 1 és 65535 között legyen, nem „%1”</translation>
    </message>
    <message>
        <source>the host %1 is not found (%2)</source>
        <translation>a(z) %1 gép nem található (%2)</translation>
    </message>
    <message>
        <source>%1 refused the connection: nothing takes connections on that port</source>
        <translation>a(z) %1 elutasította a kapcsolatot: azon a porton semmi sem fogad kapcsolatot</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 s</source>
        <translation>a(z) %1 nem válaszolt %2 másodpercen belül</translation>
    </message>
    <message>
        <source>no connection to %1: %2</source>
        <translation>nincs kapcsolat ezzel: %1: %2</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>ok nélkül</translation>
    </message>
    <message>
        <source>cannot use %1 for TLS: %2</source>
        <translation>a(z) %1 nem használható TLS-hez: %2</translation>
    </message>
    <message>
        <source>the TLS handshake with %1 failed (%2); nothing was sent</source>
        <translation>a TLS-kézfogás a(z) %1 géppel nem sikerült (%2); semmi sem ment el</translation>
    </message>
    <message>
        <source>the certificate of %1 is refused (%2); nothing was sent</source>
        <translation>a(z) %1 tanúsítványa elutasítva (%2); semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 did not finish the TLS handshake in time; nothing was sent</source>
        <translation>a(z) %1 nem fejezte be időben a TLS-kézfogást; semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 closed the connection before the line was set up; nothing was sent</source>
        <translation>a(z) %1 bontotta a kapcsolatot, mielőtt a vonal beállt volna; semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 does not take RFC 2217 (it refused the COM-PORT option); nothing was sent</source>
        <translation>a(z) %1 nem fogadja az RFC 2217-et (elutasította a COM-PORT opciót); semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 refused telnet binary mode, which the unit&apos;s frames need; nothing was sent</source>
        <translation>a(z) %1 elutasította a telnet bináris módját, amely az egység kereteihez kell; semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 refused the line settings 9600 8N1 without flow control (it answered %2); nothing was sent</source>
        <translation>a(z) %1 elutasította a 9600 8N1, áramlásvezérlés nélküli vonalbeállítást (válasza: %2); semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 did not confirm the line settings within %2 s; nothing was sent</source>
        <translation>a(z) %1 nem erősítette meg a vonalbeállítást %2 másodpercen belül; semmi sem ment el</translation>
    </message>
    <message>
        <source>baud rate %1</source>
        <translation>átviteli sebesség %1</translation>
    </message>
    <message>
        <source>%1 data bits</source>
        <translation>%1 adatbit</translation>
    </message>
    <message>
        <source>parity %1</source>
        <translation>paritás %1</translation>
    </message>
    <message>
        <source>stop size %1</source>
        <translation>stopbit-méret %1</translation>
    </message>
    <message>
        <source>flow control %1</source>
        <translation>áramlásvezérlés %1</translation>
    </message>
    <message>
        <source>the user key crosses the network readable: %1 is not encrypted. Use tcp+tls:// or rfc2217+tls:// to protect it.</source>
        <translation>a felhasználói kulcs olvashatóan megy át a hálózaton: a(z) %1 nem titkosított. A védelméhez használja a tcp+tls:// vagy rfc2217+tls:// portot.</translation>
    </message>
    <message>
        <source>Network ports (for -p, in QUILO_PORTS and the settings):
  tcp://HOST:PORT                a serial device server (ser2net ...), the line&apos;s bytes over TCP
  rfc2217://HOST:PORT            the same by telnet with RFC 2217, which sets its line to 9600 8N1
  tcp+tls://, rfc2217+tls://     either inside TLS; the server&apos;s certificate is checked
      --ca FILE                  the CA certificates (PEM) to check it with (default: the system&apos;s)
      --cert FILE                a client certificate (PEM), for a server that asks for one
      --key-file FILE            its private key (default: in the --cert file)
      --connect-timeout SECONDS  time to connect and set up the line, 1 to 120 (default 5)
</source>
        <translation>Hálózati portok (a -p után, a QUILO_PORTS-ban és a beállításokban):
  tcp://HOST:PORT                soros eszközszerver (ser2net ...), a vonal bájtjai TCP-n
  rfc2217://HOST:PORT            ugyanez telneten, RFC 2217-tel, amely a vonalát 9600 8N1-re állítja
  tcp+tls://, rfc2217+tls://     bármelyik TLS-ben; a szerver tanúsítványát ellenőrzi
      --ca FILE                  a CA-tanúsítványok (PEM), amelyekkel ellenőrzi (alapból: a rendszeréi)
      --cert FILE                ügyféltanúsítvány (PEM) az ezt kérő szerverhez
      --key-file FILE            a titkos kulcsa (alapból: a --cert fájlban)
      --connect-timeout SECONDS  a kapcsolódás és a vonal beállításának ideje, 1-120 (alapból 5)
</translation>
    </message>
    <message>
        <source>--connect-timeout takes seconds from 1 to 120, not &apos;%1&apos;.</source>
        <translation>a --connect-timeout 1 és 120 közötti másodpercet vár, nem ezt: &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Network ports:</source>
        <translation>Hálózati portok:</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>válaszol</translation>
    </message>
    <message>
        <source>does not answer: %1</source>
        <translation>nem válaszol: %1</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>figyelmeztetés: %1</translation>
    </message>
    <message>
        <source>%1 asks for a client certificate; give one with --cert (and --key-file) or in the settings; nothing was sent</source>
        <translation>a(z) %1 ügyféltanúsítványt kér; adjon meg egyet a --cert (és a --key-file) kapcsolóval vagy a beállításokban; semmi sem ment el</translation>
    </message>
    <message>
        <source>%1 refused the client certificate (%2); nothing was sent</source>
        <translation>a(z) %1 elutasította az ügyféltanúsítványt (%2); semmi sem ment el</translation>
    </message>
    <message>
        <source>%1: %2 of %3 parts read</source>
        <translation>%1: %3 részből %2 kiolvasva</translation>
    </message>
    <message>
        <source>%1: %2 of %3 parts read before; Load reads them again</source>
        <translation>%1: %3 részből %2 korábban kiolvasva; a Betöltés újra kiolvassa őket</translation>
    </message>
    <message>
        <source>Whole unit: reading from the unit...</source>
        <translation>Teljes egység: olvasás az egységből...</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>The whole unit is being read. Closing the window stops the read, and its visit is not recorded in the history.

Close the window?</source>
        <translation>Az egész egység olvasása folyik. Az ablak bezárása leállítja az olvasást, és a látogatás nem kerül be az előzmények közé.

Bezárja az ablakot?</translation>
    </message>
    <message>
        <source>%1 The whole-unit read was stopped to show the file; its visit was not recorded in the history.</source>
        <translation>%1 A teljes egység olvasása leállt a fájl megjelenítéséhez; a látogatás nem került be az előzmények közé.</translation>
    </message>
    <message>
        <source>A saved read-out is shown: nothing is written to a unit from a file. File, Back to the unit returns to the unit.</source>
        <translation>Mentett kiolvasás látható: fájlból semmi sem íródik az egységbe. A Fájl, Vissza az egységhez paranccsal térhet vissza az egységhez.</translation>
    </message>
    <message>
        <source>%1 was looked for in: %2</source>
        <translation>A(z) %1 fájlt itt kerestük: %2</translation>
    </message>
    <message>
        <source>default</source>
        <translation>alapértelmezés</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>beállítások</translation>
    </message>
    <message>
        <source>Only one visit of this unit so far: a second visit is needed to compare. The Logs and Counters tabs show this visit.</source>
        <translation>Ennek az egységnek eddig egy látogatása van: az összehasonlításhoz egy második látogatás kell. A Naplók és a Számlálók lap ezt a látogatást mutatja.</translation>
    </message>
    <message>
        <source>Not compared</source>
        <translation>Nem összehasonlított</translation>
    </message>
    <message>
        <source>not compared: not read at visit %1</source>
        <translation>nincs összehasonlítva: a(z) %1. látogatáskor nem olvasódott ki</translation>
    </message>
    <message>
        <source>rows %1</source>
        <translation>sorok: %1</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>%1. sor</translation>
    </message>
    <message>
        <source>Quilo office</source>
        <translation>Quilo iroda</translation>
    </message>
    <message>
        <source>Fleet</source>
        <translation>Géppark</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Jelzések</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>Bejelentkezve: %1</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Kijelentkezés</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Bejelentkezés</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Név</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Jelszó</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Belépés</translation>
    </message>
    <message>
        <source>The name or the password is wrong.</source>
        <translation>A név vagy a jelszó hibás.</translation>
    </message>
    <message>
        <source>Too many failed sign-ins: try again in %1 seconds.</source>
        <translation>Túl sok sikertelen bejelentkezés: próbálja újra %1 másodperc múlva.</translation>
    </message>
    <message>
        <source>Units whose name contains</source>
        <translation>Egységek, amelyek nevében szerepel</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mutat</translation>
    </message>
    <message>
        <source>%1 units, %2 of them with flags (listed first)</source>
        <translation>%1 egység, ebből %2 jelzéssel (ezek állnak elöl)</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Egység</translation>
    </message>
    <message>
        <source>Flags at the last comparison</source>
        <translation>Jelzések a legutóbbi összevetésnél</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Jelzés</translation>
    </message>
    <message>
        <source>one visit only</source>
        <translation>csak egy látogatás</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Előző</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Következő</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>%1. oldal / %2</translation>
    </message>
    <message>
        <source>Unit %1</source>
        <translation>Egység: %1</translation>
    </message>
    <message>
        <source>Visit %1 compared with visit %2</source>
        <translation>A(z) %1. és a(z) %2. látogatás összevetése</translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation>Összevetés</translation>
    </message>
    <message>
        <source>This unit has one visit: there is nothing to compare it with yet.</source>
        <translation>Ennek az egységnek egy látogatása van: még nincs mivel összevetni.</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Összevetés</translation>
    </message>
    <message>
        <source>Comparison as CSV</source>
        <translation>Összevetés CSV-ként</translation>
    </message>
    <message>
        <source>Comparison as JSON</source>
        <translation>Összevetés JSON-ként</translation>
    </message>
    <message>
        <source>Read-out file</source>
        <translation>Kiolvasási fájl</translation>
    </message>
    <message>
        <source>Charts</source>
        <translation>Diagramok</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>Játékok</translation>
    </message>
    <message>
        <source>Games across the visits</source>
        <translation>Játékok a látogatások során</translation>
    </message>
    <message>
        <source>%1 at the last visit</source>
        <translation>%1 a legutóbbi látogatáskor</translation>
    </message>
    <message>
        <source>Flags across the fleet, newest first</source>
        <translation>Jelzések a teljes gépparkban, a legújabb elöl</translation>
    </message>
    <message>
        <source>No flag was raised at the units&apos; last comparisons.</source>
        <translation>Az egységek legutóbbi összevetésénél nem volt jelzés.</translation>
    </message>
    <message>
        <source>This page cannot be shown</source>
        <translation>Ez az oldal nem jeleníthető meg</translation>
    </message>
    <message>
        <source>The address holds a value that is not valid for &quot;%1&quot;.</source>
        <translation>A címben a(z) „%1” értéke érvénytelen.</translation>
    </message>
    <message>
        <source>There is no unit %1 in the history.</source>
        <translation>A(z) %1 egység nincs az előzményekben.</translation>
    </message>
    <message>
        <source>There is no visit %1 of this unit in the history.</source>
        <translation>Ennek az egységnek nincs %1. látogatása az előzményekben.</translation>
    </message>
    <message>
        <source>the two visits are not of this unit</source>
        <translation>a két látogatás nem ehhez az egységhez tartozik</translation>
    </message>
    <message>
        <source>The history cannot be reached now: %1. The site keeps running; try again later.</source>
        <translation>Az előzmények most nem érhetők el: %1. Az oldal tovább fut; próbálja újra később.</translation>
    </message>
    <message>
        <source>There is no such page.</source>
        <translation>Nincs ilyen oldal.</translation>
    </message>
    <message>
        <source>The page could not be made.</source>
        <translation>Az oldalt nem sikerült elkészíteni.</translation>
    </message>
    <message>
        <source>Back to the fleet</source>
        <translation>Vissza a gépparkhoz</translation>
    </message>
    <message>
        <source>the history at %1 could not keep the account: %2</source>
        <translation>a(z) %1 előzmények nem tudták tárolni a fiókot: %2</translation>
    </message>
    <message>
        <source>the password could not be hashed: the machine lacks the memory</source>
        <translation>a jelszó kivonata nem készült el: a gépnek nincs elég memóriája</translation>
    </message>
    <message>
        <source>usage: quilo serve [--history URL] [--listen ADDRESS] [--port N] [--certificate FILE --key FILE] [--threads N]
       quilo serve --add-user NAME [--history URL]</source>
        <translation>használat: quilo serve [--history URL] [--listen CÍM] [--port N] [--certificate FÁJL --key FÁJL] [--threads N]
           quilo serve --add-user NÉV [--history URL]</translation>
    </message>
    <message>
        <source>--port takes a number from 1 to 65535, not &quot;%1&quot;.</source>
        <translation>a --port 1 és 65535 közötti számot vár, nem ezt: „%1”.</translation>
    </message>
    <message>
        <source>--threads takes a number from 2 to 256, not &quot;%1&quot;.</source>
        <translation>a --threads 2 és 256 közötti számot vár, nem ezt: „%1”.</translation>
    </message>
    <message>
        <source>TLS needs both --certificate FILE and --key FILE.</source>
        <translation>A TLS-hez a --certificate FÁJL és a --key FÁJL is kell.</translation>
    </message>
    <message>
        <source>listening on %1 needs TLS: give --certificate FILE and --key FILE (without --listen the site listens on 127.0.0.1 only).</source>
        <translation>a(z) %1 címen csak TLS-sel lehet figyelni: adja meg a --certificate FÁJL és a --key FÁJL kapcsolót (--listen nélkül az oldal csak a 127.0.0.1 címen figyel).</translation>
    </message>
    <message>
        <source>the certificate %1 or the key %2 cannot be used.</source>
        <translation>a(z) %1 tanúsítvány vagy a(z) %2 kulcs nem használható.</translation>
    </message>
    <message>
        <source>cannot listen on %1 port %2: in use, or not an address of this machine.</source>
        <translation>nem lehet figyelni a(z) %1 cím %2. portján: foglalt, vagy nem e gép címe.</translation>
    </message>
    <message>
        <source>Serving the history at %1 on %2 (Ctrl+C stops)</source>
        <translation>A(z) %1 előzmények kiszolgálása itt: %2 (Ctrl+C leállítja)</translation>
    </message>
    <message>
        <source>no account can sign in yet: add one with quilo serve --add-user NAME.</source>
        <translation>még egy fiók sem tud bejelentkezni: vegyen fel egyet a quilo serve --add-user NÉV paranccsal.</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Leállítva.</translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>%1 jelszava: </translation>
    </message>
    <message>
        <source>The same once more: </source>
        <translation>Ugyanaz még egyszer: </translation>
    </message>
    <message>
        <source>the two passwords differ; nothing was changed.</source>
        <translation>a két jelszó eltér; semmi sem változott.</translation>
    </message>
    <message>
        <source>a password needs at least %1 characters; nothing was changed.</source>
        <translation>a jelszónak legalább %1 karakteresnek kell lennie; semmi sem változott.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be an account name: 1 to 64 characters, no control characters, no spaces at either end.</source>
        <translation>„%1” nem lehet fióknév: 1–64 karakter, vezérlőkarakter nélkül, az elején és a végén szóköz nélkül.</translation>
    </message>
    <message>
        <source>the account %1 can sign in now.</source>
        <translation>a(z) %1 fiók most már bejelentkezhet.</translation>
    </message>
    <message>
        <source>%1 unit comparisons ready in %2 s</source>
        <translation>%1 egység összevetése elkészült %2 s alatt</translation>
    </message>
</context>
<context>
    <name>quilo-readout</name>
    <message>
        <source>Talk to a built-in simulated unit on Com2.</source>
        <translation>Kapcsolódás a beépített szimulált egységhez a Com2 porton.</translation>
    </message>
    <message>
        <source>With --simulate: the unit thinks MS milliseconds before each reply, to watch a slow read.</source>
        <translation>A --simulate mellett: az egység MS ezredmásodpercig gondolkodik minden válasz előtt, hogy egy lassú olvasás követhető legyen.</translation>
    </message>
    <message>
        <source>Speak LANGUAGE: en or hu (default: the locale&apos;s).</source>
        <translation>A program nyelve (LANGUAGE): en vagy hu (alapértelmezés: a területi beállításé).</translation>
    </message>
    <message>
        <source>Save a picture of every view into &lt;dir&gt;, then quit.</source>
        <translation>Minden nézetről kép mentése a &lt;dir&gt; mappába, majd kilépés.</translation>
    </message>
    <message>
        <source>A saved read-out (.quilo) to show instead of the unit.</source>
        <translation>Az egység helyett megjelenítendő mentett kiolvasás (.quilo).</translation>
    </message>
    <message>
        <source>the simulated unit did not start: %1</source>
        <translation>a szimulált egység nem indult el: %1</translation>
    </message>
    <message>
        <source>%1 screenshots in %2</source>
        <translation>%1 képernyőkép ide: %2</translation>
    </message>
</context>
<context>
    <name>quilo-sim</name>
    <message>
        <source>expected TARGET=KIND in &quot;%1&quot;</source>
        <translation>TARGET=KIND alak kell itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad command in &quot;%1&quot;</source>
        <translation>hibás parancs itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad target in &quot;%1&quot;</source>
        <translation>hibás cél itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad parameter in &quot;%1&quot;</source>
        <translation>hibás paraméter itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>only &quot;,once&quot; may follow the kind in &quot;%1&quot;</source>
        <translation>a hiba fajtája után csak &quot;,once&quot; állhat itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad fault kind in &quot;%1&quot;</source>
        <translation>ismeretlen hibafajta itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad number in &quot;%1&quot;</source>
        <translation>hibás szám itt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>A simulated Quilo unit. Prints the serial line to open (the pseudo-terminal&apos;s slave path)
and answers the unit&apos;s commands until SIGINT or SIGTERM.
Fault SPEC: TARGET=KIND[:N][,once]; TARGET any|CMD|CMD:PARAM; KIND silent, two,
length[:D], checksum, late:MS, garbage[:N], refuse, gap:MS, drop[:N].</source>
        <translation>Szimulált Quilo egység. Kiírja a megnyitandó soros vonalat (a pszeudoterminál slave oldalát),
és SIGINT vagy SIGTERM jelzésig válaszol az egység parancsaira.
A --fault SPEC alakja: TARGET=KIND[:N][,once]; TARGET any|CMD|CMD:PARAM; KIND silent, two,
length[:D], checksum, late:MS, garbage[:N], refuse, gap:MS, drop[:N].</translation>
    </message>
    <message>
        <source>Speak LANGUAGE: en or hu (default: the locale&apos;s).</source>
        <translation>A program nyelve (LANGUAGE): en vagy hu (alapértelmezés: a területi beállításé).</translation>
    </message>
    <message>
        <source>Generate the unit from seed N.</source>
        <translation>Az egység előállítása az N kezdőértékből.</translation>
    </message>
    <message>
        <source>Load the unit from a JSON file.</source>
        <translation>Az egység betöltése JSON-fájlból.</translation>
    </message>
    <message>
        <source>Save the unit to a JSON file on exit.</source>
        <translation>Az egység mentése JSON-fájlba kilépéskor.</translation>
    </message>
    <message>
        <source>Key mode: require this 8-byte user key (16 hex digits).</source>
        <translation>Kulcsmód: ennek a 8 bájtos felhasználói kulcsnak a megkövetelése (16 hexadecimális számjegy).</translation>
    </message>
    <message>
        <source>Emulate 9600-baud wire time (default on a pseudo-terminal).</source>
        <translation>A 9600 baudos vonal átviteli idejének utánzása (pszeudoterminálon alapértelmezett).</translation>
    </message>
    <message>
        <source>Answer at once.</source>
        <translation>Azonnali válasz.</translation>
    </message>
    <message>
        <source>Wait MS before each answer.</source>
        <translation>Várakozás MS ezredmásodpercig minden válasz előtt.</translation>
    </message>
    <message>
        <source>Answer in bursts every MS ms, as through a USB adapter with that latency timer.</source>
        <translation>Válasz MS ms-onként, csomagokban, mint egy ilyen késleltetési időzítőjű USB-adapteren át.</translation>
    </message>
    <message>
        <source>Inject a fault (repeatable).</source>
        <translation>Hiba beiktatása (ismételhető).</translation>
    </message>
    <message>
        <source>Log the traffic to FILE (- for standard error).</source>
        <translation>A forgalom naplózása a FILE fájlba (-: szabványos hibakimenet).</translation>
    </message>
    <message>
        <source>Also reach the pseudo-terminal at PATH (a symbolic link).</source>
        <translation>A pszeudoterminál elérhetővé tétele a PATH útvonalon is (szimbolikus link).</translation>
    </message>
    <message>
        <source>Serve a serial device (9600 8N1) instead of a pseudo-terminal.</source>
        <translation>Soros eszköz kiszolgálása (9600 8N1) pszeudoterminál helyett.</translation>
    </message>
    <message>
        <source>--seed needs a number</source>
        <translation>a --seed után szám kell</translation>
    </message>
    <message>
        <source>--key needs 16 hexadecimal digits</source>
        <translation>a --key után 16 hexadecimális számjegy kell</translation>
    </message>
    <message>
        <source>--turnaround needs a number of milliseconds</source>
        <translation>a --turnaround után ezredmásodpercek száma kell</translation>
    </message>
    <message>
        <source>--adapter-latency needs a number of milliseconds from 0 to 255</source>
        <translation>az --adapter-latency után 0 és 255 közötti ezredmásodperc-érték kell</translation>
    </message>
    <message>
        <source>pseudo-terminal</source>
        <translation>pszeudoterminál</translation>
    </message>
    <message>
        <source>%1 exists already; remove it, or choose another path</source>
        <translation>%1 már létezik; törölje, vagy válasszon másik útvonalat</translation>
    </message>
    <message>
        <source>unknown entry &quot;%1&quot;</source>
        <translation>ismeretlen bejegyzés: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>expected an integer from %1 to %2</source>
        <translation>%1 és %2 közötti egész szám kell</translation>
    </message>
    <message>
        <source>expected %1 hexadecimal bytes</source>
        <translation>%1 hexadecimális bájt kell</translation>
    </message>
    <message>
        <source>expected a text</source>
        <translation>szöveg kell</translation>
    </message>
    <message>
        <source>a character has no place in code page 1250</source>
        <translation>egy karakter nem szerepel az 1250-es kódlapon</translation>
    </message>
    <message>
        <source>longer than the field&apos;s %1 characters</source>
        <translation>hosszabb a mező %1 karakterénél</translation>
    </message>
    <message>
        <source>contains a NUL character</source>
        <translation>NUL karaktert tartalmaz</translation>
    </message>
    <message>
        <source>expected an array of %1 entries</source>
        <translation>%1 elemű tömb kell</translation>
    </message>
    <message>
        <source>expected an object</source>
        <translation>objektum kell</translation>
    </message>
    <message>
        <source>expected &quot;YYYY-MM-DD hh:mm:ss&quot; in 2000..2099</source>
        <translation>&quot;YYYY-MM-DD hh:mm:ss&quot; alakú idő kell 2000 és 2099 között</translation>
    </message>
    <message>
        <source>offset %1: a NUL byte; nothing may follow the JSON object</source>
        <translation>a(z) %1 pozíción: NUL bájt; a JSON-objektum után semmi sem következhet</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; appears twice in one object</source>
        <translation>a(z) „%1” kulcs kétszer szerepel egy objektumban</translation>
    </message>
    <message>
        <source>offset %1: %2</source>
        <translation>a(z) %1 pozíción: %2</translation>
    </message>
    <message>
        <source>expected a JSON object</source>
        <translation>JSON-objektum kell</translation>
    </message>
</context>
</TS>
