<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ProfileActivation</name>
    <message numerus="yes">
        <source>Heads up: your IPTV subscription expires in %n day(s) (%1).</source>
        <translation>
            <numerusform>Heads up: your IPTV subscription expires in %n day (%1).</numerusform>
            <numerusform>Heads up: your IPTV subscription expires in %n days (%1).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SeekFeedbackIndicator</name>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvanel::ProfilesManagementModel</name>
    <message numerus="yes">
        <source>Profiles</source>
        <comment>counter label after the number</comment>
        <translation>
            <numerusform>Profile</numerusform>
            <numerusform>Profiles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Playlist configured</source>
        <comment>counter label after the number</comment>
        <translation>
            <numerusform>Playlist configured</numerusform>
            <numerusform>Playlists configured</numerusform>
        </translation>
    </message>
</context>
</TS>
