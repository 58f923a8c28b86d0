-- The dispatcher desk's own tables (catalog KRV, schema dbo) on SQL Server.
-- Safe to run again: every table and index is created only when it is missing, nothing is
-- dropped or changed. Run with sqlcmd (GO separates batches), see db/README.md.
-- Text is NVARCHAR so Turkish letters are kept whatever the database's code page.

IF DB_ID(N'KRV') IS NULL
    CREATE DATABASE KRV;
GO
USE KRV;
GO

-- Departure tickets. Never deleted: Durumu 0 valid, 1 cancelled. The insert does not name Durumu.
IF OBJECT_ID(N'dbo.krv_tamsel_hareketfisi', N'U') IS NULL
    CREATE TABLE dbo.krv_tamsel_hareketfisi (
        KayitNo INT IDENTITY(1,1) NOT NULL CONSTRAINT PK_krv_tamsel_hareketfisi PRIMARY KEY,
        TarihSaat DATETIME NOT NULL,
        Plaka NVARCHAR(15) NULL,
        HatNo SMALLINT NOT NULL,
        Gidis NVARCHAR(8) NULL,
        Donus NVARCHAR(8) NULL,
        Durumu SMALLINT NOT NULL CONSTRAINT DF_krv_tamsel_hareketfisi_Durumu DEFAULT 0,
        FirmaNo INT NOT NULL,
        FisGidisRouteID INT NULL,
        FisGidisTS DATETIME NULL,
        FisDonusRouteID INT NULL,
        FisDonusTS DATETIME NULL,
        drkSayisi INT NULL,
        drkAdi1 NVARCHAR(25) NULL,
        drkAdi2 NVARCHAR(25) NULL,
        drkAdi3 NVARCHAR(25) NULL,
        drkAdi4 NVARCHAR(25) NULL,
        drkAdi5 NVARCHAR(25) NULL,
        drkAdi6 NVARCHAR(25) NULL,
        drkAdi7 NVARCHAR(25) NULL,
        drkAdi8 NVARCHAR(25) NULL,
        drkAdi9 NVARCHAR(25) NULL,
        drkAdi10 NVARCHAR(25) NULL,
        drkSaat1 NVARCHAR(10) NULL,
        drkSaat2 NVARCHAR(10) NULL,
        drkSaat3 NVARCHAR(10) NULL,
        drkSaat4 NVARCHAR(10) NULL,
        drkSaat5 NVARCHAR(10) NULL,
        drkSaat6 NVARCHAR(10) NULL,
        drkSaat7 NVARCHAR(10) NULL,
        drkSaat8 NVARCHAR(10) NULL,
        drkSaat9 NVARCHAR(10) NULL,
        drkSaat10 NVARCHAR(10) NULL,
        progVersiyonu NVARCHAR(20) NULL
    );
GO
-- bell and queue lists
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_hareketfisi'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat ON dbo.krv_tamsel_hareketfisi (FirmaNo, TarihSaat) INCLUDE (Durumu);
GO
-- tickets of one line by departure
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_hareketfisi_HatNo_FisGidisTS' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_hareketfisi'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_hareketfisi_HatNo_FisGidisTS ON dbo.krv_tamsel_hareketfisi (HatNo, FisGidisTS) INCLUDE (Gidis, Durumu, FirmaNo, Plaka);
GO
-- near-ticket check (same vehicle around a departure)
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_hareketfisi'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS ON dbo.krv_tamsel_hareketfisi (Plaka, FisGidisTS) INCLUDE (Durumu, FirmaNo);
GO

-- Lines. SureTuru 1: durations in minutes, otherwise seconds.
IF OBJECT_ID(N'dbo.krv_tamsel_hatlar', N'U') IS NULL
    CREATE TABLE dbo.krv_tamsel_hatlar (
        KayitNo INT NOT NULL CONSTRAINT PK_krv_tamsel_hatlar PRIMARY KEY,
        HatNo SMALLINT NOT NULL,
        GidisRotaID INT NULL,
        DonusRotaID INT NULL,
        GunKodu SMALLINT NOT NULL,
        DurakSayisi SMALLINT NOT NULL,
        GidisDurakNo SMALLINT NOT NULL,
        DonusDurakNo SMALLINT NOT NULL,
        Sure1 INT NULL,
        Sure2 INT NULL,
        Sure3 INT NULL,
        Sure4 INT NULL,
        Sure5 INT NULL,
        Sure6 INT NULL,
        Sure7 INT NULL,
        Sure8 INT NULL,
        Sure9 INT NULL,
        Sure10 INT NULL,
        DurakAdi1 NVARCHAR(45) NULL,
        DurakAdi2 NVARCHAR(45) NULL,
        DurakAdi3 NVARCHAR(45) NULL,
        DurakAdi4 NVARCHAR(45) NULL,
        DurakAdi5 NVARCHAR(45) NULL,
        DurakAdi6 NVARCHAR(45) NULL,
        DurakAdi7 NVARCHAR(45) NULL,
        DurakAdi8 NVARCHAR(45) NULL,
        DurakAdi9 NVARCHAR(45) NULL,
        DurakAdi10 NVARCHAR(45) NULL,
        DurakID1 INT NULL,
        DurakID2 INT NULL,
        DurakID3 INT NULL,
        DurakID4 INT NULL,
        DurakID5 INT NULL,
        DurakID6 INT NULL,
        DurakID7 INT NULL,
        DurakID8 INT NULL,
        DurakID9 INT NULL,
        DurakID10 INT NULL,
        HatAdi NVARCHAR(25) NULL,
        HatKisaAdi NVARCHAR(20) NULL,
        FirmaNo INT NOT NULL,
        HatSiraNo SMALLINT NOT NULL,
        SureTuru INT NOT NULL
    );
GO
-- HatNo is unique over all firms: the ticket lists join tickets to lines on HatNo alone
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'UX_krv_tamsel_hatlar_HatNo' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_hatlar'))
    CREATE UNIQUE NONCLUSTERED INDEX UX_krv_tamsel_hatlar_HatNo ON dbo.krv_tamsel_hatlar (HatNo);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_hatlar_FirmaNo_HatSiraNo' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_hatlar'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_hatlar_FirmaNo_HatSiraNo ON dbo.krv_tamsel_hatlar (FirmaNo, HatSiraNo);
GO

-- Departure plans per line and day code (1 weekday, 2 Saturday, 3 Sunday). Only the time of day
-- of BaslamaSaati counts.
IF OBJECT_ID(N'dbo.krv_tamsel_pro_kalkisplani', N'U') IS NULL
    CREATE TABLE dbo.krv_tamsel_pro_kalkisplani (
        KayitNo INT IDENTITY(1,1) NOT NULL CONSTRAINT PK_krv_tamsel_pro_kalkisplani PRIMARY KEY,
        HatNo SMALLINT NOT NULL,
        GunKodu SMALLINT NOT NULL,
        SureDK SMALLINT NOT NULL,
        BaslamaSaati DATETIME NOT NULL,
        Drk1 SMALLINT NOT NULL,
        Drk2 SMALLINT NOT NULL,
        Drk3 SMALLINT NOT NULL,
        Drk4 SMALLINT NOT NULL,
        Drk5 SMALLINT NOT NULL,
        Drk6 SMALLINT NOT NULL,
        Drk7 SMALLINT NOT NULL,
        Drk8 SMALLINT NOT NULL,
        Drk9 SMALLINT NOT NULL,
        Drk10 SMALLINT NOT NULL,
        FirmaNo INT NOT NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_pro_kalkisplani_Hat_Gun_Saat' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_pro_kalkisplani'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_pro_kalkisplani_Hat_Gun_Saat ON dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, BaslamaSaati);
GO

-- One row: the program version offered for download, empty for none. Id must stay below 999999.
IF OBJECT_ID(N'dbo.krv_tamsel_DUAL', N'U') IS NULL
    CREATE TABLE dbo.krv_tamsel_DUAL (
        Id INT NOT NULL CONSTRAINT PK_krv_tamsel_DUAL PRIMARY KEY,
        DummyData NVARCHAR(50) NULL,
        TamselVersiyon NVARCHAR(50) NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM dbo.krv_tamsel_DUAL)
    INSERT INTO dbo.krv_tamsel_DUAL (Id, DummyData, TamselVersiyon) VALUES (1, N'', N'');
GO

-- Ticket group counter.
IF OBJECT_ID(N'dbo.krv_FisGrup', N'U') IS NULL
    CREATE TABLE dbo.krv_FisGrup (
        GrupNo INT IDENTITY(1,1) NOT NULL CONSTRAINT PK_krv_FisGrup PRIMARY KEY,
        FirmaNo INT NULL,
        GrupType INT NULL,
        TarihSaat DATETIME NULL
    );
GO

-- Tombala draws and the order drawn.
IF OBJECT_ID(N'dbo.krv_tamsel_Tombala', N'U') IS NULL
    CREATE TABLE dbo.krv_tamsel_Tombala (
        Id BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT PK_krv_tamsel_Tombala PRIMARY KEY,
        FirmId BIGINT NULL,
        Tarih DATETIME NULL,
        TombalaSaati DATETIME NULL,
        Durumu INT NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_Tombala_FirmId_Tarih' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_Tombala'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_Tombala_FirmId_Tarih ON dbo.krv_tamsel_Tombala (FirmId, Tarih);
GO

IF OBJECT_ID(N'dbo.krv_tamsel_TombalaDetay', N'U') IS NULL
    CREATE TABLE dbo.krv_tamsel_TombalaDetay (
        Id BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT PK_krv_tamsel_TombalaDetay PRIMARY KEY,
        TombalaId BIGINT NULL,
        SiraNo INT NULL,
        Plaka NVARCHAR(20) NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_krv_tamsel_TombalaDetay_TombalaId_SiraNo' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_TombalaDetay'))
    CREATE NONCLUSTERED INDEX IX_krv_tamsel_TombalaDetay_TombalaId_SiraNo ON dbo.krv_tamsel_TombalaDetay (TombalaId, SiraNo);
GO

-- One valid ticket per departure (the double-booking guard): the database refuses a second valid
-- ticket of the same firm, line, departure text and departure time, also when two desks issue it at
-- the same moment; the desk then says so and issues nothing. It also serves the duplicate check. It
-- cannot be built while such duplicates exist: find them with find_duplicate_tickets.sql, cancel all
-- but one of each, and run this script again (db/README.md). Last in the script, so a refusal here
-- leaves everything above in place. A filtered index needs these options when it is built and when
-- the table is written.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'UX_krv_tamsel_hareketfisi_ValidDeparture' AND object_id = OBJECT_ID(N'dbo.krv_tamsel_hareketfisi'))
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 0 GROUP BY FirmaNo, HatNo, Gidis, FisGidisTS HAVING COUNT(*) > 1)
        RAISERROR (N'Some departures hold more than one valid ticket, so UX_krv_tamsel_hareketfisi_ValidDeparture was not created. List them with db/sqlserver/find_duplicate_tickets.sql, cancel all but one of each, then run this script again.', 16, 1);
    ELSE
        CREATE UNIQUE NONCLUSTERED INDEX UX_krv_tamsel_hareketfisi_ValidDeparture ON dbo.krv_tamsel_hareketfisi (FirmaNo, HatNo, Gidis, FisGidisTS) WHERE Durumu = 0;
END;
GO
