-- DEVELOPMENT SERVERS ONLY. Never run this against a production database.
-- A stand-in for the part of the route-tracking service that the desk uses: the vehicles
-- (Stock.Device), the user-vehicle links (Tracking.UserDevice), the trips (Tracking.RouteTicket,
-- Tracking.RouteLog) and the procedure that registers a trip leg. On a real installation these
-- belong to the tracking service and already exist in catalog KRV. Safe to run again: tables
-- are created only when missing, the procedure is replaced.

IF DB_ID(N'KRV') IS NULL
    CREATE DATABASE KRV;
GO
USE KRV;
GO

IF SCHEMA_ID(N'Stock') IS NULL
    EXEC (N'CREATE SCHEMA Stock');
GO
IF SCHEMA_ID(N'Tracking') IS NULL
    EXEC (N'CREATE SCHEMA Tracking');
GO

-- Vehicles. The desk writes CardID only.
IF OBJECT_ID(N'Stock.Device', N'U') IS NULL
    CREATE TABLE Stock.Device (
        Id BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT PK_Stock_Device PRIMARY KEY,
        LicensePlate NVARCHAR(50) NULL,
        CardID NVARCHAR(20) NULL,
        FirmId INT NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Stock_Device_FirmId_LicensePlate' AND object_id = OBJECT_ID(N'Stock.Device'))
    CREATE NONCLUSTERED INDEX IX_Stock_Device_FirmId_LicensePlate ON Stock.Device (FirmId, LicensePlate);
GO

-- Which user sees which vehicle.
IF OBJECT_ID(N'Tracking.UserDevice', N'U') IS NULL
    CREATE TABLE Tracking.UserDevice (
        UserId INT NOT NULL,
        DeviceId BIGINT NOT NULL,
        CONSTRAINT PK_Tracking_UserDevice PRIMARY KEY (UserId, DeviceId)
    );
GO

-- Registered trips. RouteDate is UTC.
IF OBJECT_ID(N'Tracking.RouteTicket', N'U') IS NULL
    CREATE TABLE Tracking.RouteTicket (
        Id BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT PK_Tracking_RouteTicket PRIMARY KEY,
        DeviceId BIGINT NULL,
        RouteDate DATETIME NULL,
        RouteId INT NULL,
        GroupNo INT NULL,
        GroupOrderNumber INT NULL,
        RefFisKayitNo INT NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Tracking_RouteTicket_DeviceId_RouteDate' AND object_id = OBJECT_ID(N'Tracking.RouteTicket'))
    CREATE NONCLUSTERED INDEX IX_Tracking_RouteTicket_DeviceId_RouteDate ON Tracking.RouteTicket (DeviceId, RouteDate);
GO

-- Trip log. RouteDate is UTC; the desk sets it to NULL when it cancels the trip.
IF OBJECT_ID(N'Tracking.RouteLog', N'U') IS NULL
    CREATE TABLE Tracking.RouteLog (
        Id BIGINT IDENTITY(1,1) NOT NULL CONSTRAINT PK_Tracking_RouteLog PRIMARY KEY,
        DeviceId BIGINT NULL,
        RouteDate DATETIME NULL,
        RouteId INT NULL,
        RefFisKayitNo INT NULL
    );
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_Tracking_RouteLog_DeviceId_RouteDate' AND object_id = OBJECT_ID(N'Tracking.RouteLog'))
    CREATE NONCLUSTERED INDEX IX_Tracking_RouteLog_DeviceId_RouteDate ON Tracking.RouteLog (DeviceId, RouteDate);
GO

-- Registers one trip leg: exactly one RouteTicket row and its RouteLog row. @RouteDate is local
-- time and is stored in UTC with the server's present offset, the same conversion the desk's
-- cancellation applies when it looks the rows up again.
-- Created as a stub first so the ALTER below works on any server version and keeps permissions.
IF OBJECT_ID(N'dbo.SPInsertRouteTicketWithFisNoByKIOSK', N'P') IS NULL
    EXEC (N'CREATE PROCEDURE dbo.SPInsertRouteTicketWithFisNoByKIOSK AS RETURN 0');
GO
ALTER PROCEDURE dbo.SPInsertRouteTicketWithFisNoByKIOSK
    @DeviceId INT,
    @RouteDate DATETIME,
    @RouteId INT,
    @GroupNo INT,
    @GroupOrderNumber INT,
    @RefFisKayitNo INT
AS
BEGIN
    SET NOCOUNT ON;

    DECLARE @RouteDateUtc DATETIME;
    SET @RouteDateUtc = DATEADD(MINUTE, DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()), @RouteDate);

    INSERT INTO Tracking.RouteTicket (DeviceId, RouteDate, RouteId, GroupNo, GroupOrderNumber, RefFisKayitNo)
    VALUES (@DeviceId, @RouteDateUtc, @RouteId, @GroupNo, @GroupOrderNumber, @RefFisKayitNo);

    INSERT INTO Tracking.RouteLog (DeviceId, RouteDate, RouteId, RefFisKayitNo)
    VALUES (@DeviceId, @RouteDateUtc, @RouteId, @RefFisKayitNo);

    RETURN 0;
END;
GO
